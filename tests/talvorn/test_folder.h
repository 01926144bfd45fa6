// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include "temp_dir.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace talvorn_test {

using test_folder = fixture::TempDir;

}  // namespace talvorn_test
