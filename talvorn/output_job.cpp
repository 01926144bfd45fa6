#include "output_job.h"

#include "output_channel_map.h"
#include "output_set.h"

namespace dsp {

output_job::output_job(dsp_context& context, output_role role) : context_(context), role_(role) {
    context_.job_set = std::make_unique<output_commit::OutputSet>();
    context_.job_members.clear();
}

output_job::~output_job() {
    if (!finished_) discard();
}

bool output_job::add(const std::vector<int>& indexes) {
    for (int index : indexes) {
        const int member = context_.job_set->add(context_.output_paths[static_cast<std::size_t>(index)]);
        if (member < 0) {
            context_.report_open_failure(index, role_, context_.job_set->error());
            return false;
        }
        context_.job_members[index] = static_cast<std::size_t>(member);
    }
    return true;
}

void output_job::discard() {
    finished_ = true;
    for (const auto& [index, member] : context_.job_members) {
        auto found = context_.open_outputs.find(index);
        if (found == context_.open_outputs.end() || !found->second || !found->second->is_open()) continue;
        found->second->mark_incomplete();
        found->second->close();
        context_.unwritten_outputs.push_back(context_.output_paths[static_cast<std::size_t>(index)]);
    }
    context_.job_set.reset();  // removes every temporary file
    context_.job_members.clear();
}

bool output_job::finish() {
    bool ok = true;
    for (const auto& [index, member] : context_.job_members) {
        auto found = context_.open_outputs.find(index);
        const std::string& path = context_.output_paths[static_cast<std::size_t>(index)];
        if (found == context_.open_outputs.end() || !found->second || !found->second->is_open()) {
            // Every output of a finished job was opened; one that was not would be committed empty.
            context_.append_error("Error: Output file \"" + path + "\" was never opened.\n");
            ok = false;
            continue;
        }
        dspfile::SNDFILE_ref& file = *found->second;
        std::string why;
        if (!file.close())
            why = file.close_error();
        else if (!file.check_written(why))
            ;
        else
            continue;
        context_.append_library_error("Error: Could not complete output file \"" + path + "\".", "libsndfile", why);
        ok = false;
    }
    if (ok && !context_.job_set->commit()) {
        const int member = context_.job_set->error_member();
        std::string path;
        for (const auto& [index, m] : context_.job_members)
            if (static_cast<int>(m) == member) path = context_.output_paths[static_cast<std::size_t>(index)];
        context_.append_library_error("Error: Could not complete output file \"" + path + "\".", "libsndfile",
                                      "System error : " + context_.job_set->error() + ".");
        ok = false;
    }
    if (!ok) {
        for (const auto& [index, member] : context_.job_members)
            context_.unwritten_outputs.push_back(context_.output_paths[static_cast<std::size_t>(index)]);
    }
    finished_ = true;
    context_.job_set.reset();
    context_.job_members.clear();
    return ok;
}

}  // namespace dsp
