// The commit layer's file-system calls that tests can make fail (fault_injection.h), each relative
// to a folder held open, so that what is changed is in the folder that was locked and checked.
#pragma once

#include <string>

namespace output_commit::calls {

int create_at(int folder, const std::string& name, int flags, unsigned mode);
int link_at(int folder, const std::string& from, const std::string& to);
int rename_at(int folder, const std::string& from, const std::string& to);
int unlink_at(int folder, const std::string& name);
int close_fd(int fd);
int data_sync(int fd);

}  // namespace output_commit::calls
