/*
 * Implements OutputJob. The constructor installs a fresh OutputSet in the context, and add
 * registers each output's path with it, storing the member index in the record's job_member.
 * finish closes and checks every member and then commits; the destructor discards the job unless
 * finish ran. Only records linked through job_member are closed, committed or listed as unwritten.
 * Both paths end in end_job, which destroys the set.
 */
#include "output_job.h"

#include "output_channel_map.h"
#include "output_commit/output_set.h"

namespace talvorn {

OutputJob::OutputJob(dsp_context& context, OutputRole role) : context_(context), role_(role) {
    context_.job_set = std::make_unique<output_commit::OutputSet>();
    // Clears links left from an earlier job, since their member indexes refer to the set just
    // replaced.
    for (OutputRecord& record : context_.outputs) record.job_member.reset();
}

OutputJob::~OutputJob() {
    if (!finished_) discard();
}

bool OutputJob::add(const std::vector<int>& indexes) {
    for (int index : indexes) {
        OutputRecord& record = context_.output(index);
        const int member = context_.job_set->add(record.path);
        // A negative result is a refusal. Members added before it stay linked, and the
        // destructor's discard handles them.
        if (member < 0) {
            context_.report_open_failure(index, role_, context_.job_set->error());
            return false;
        }
        record.job_member = static_cast<std::size_t>(member);
    }
    return true;
}

void OutputJob::end_job() {
    finished_ = true;
    context_.job_set.reset();  // removes every temporary file not committed
    for (OutputRecord& record : context_.outputs) record.job_member.reset();
}

void OutputJob::discard() {
    for (OutputRecord& record : context_.outputs) {
        // A member that was never opened has nothing to close. Its temporary file, if any, goes
        // when end_job destroys the set.
        if (!record.job_member || !record.file || !record.file->is_open()) continue;
        record.file->mark_incomplete();
        record.file->close();
        context_.unwritten_outputs.push_back(record.path);
    }
    end_job();
}

bool OutputJob::finish() {
    bool ok = true;
    for (OutputRecord& record : context_.outputs) {
        if (!record.job_member) continue;
        // Every member is visited even after an earlier failure, so none is left open when the set
        // is destroyed.
        if (!record.file || !record.file->is_open()) {
            // Every output of a finished job was opened; one that was not would be committed empty.
            context_.append_error("Error: Output file \"" + record.path + "\" was never opened.\n");
            ok = false;
            continue;
        }
        dspfile::SNDFILE_ref& file = *record.file;
        std::string why;
        // A close failure takes close_error as the reason. Otherwise check_written fills in the
        // reason, and the empty statement then goes on to the message; only an output that both
        // closes and checks skips it.
        if (!file.close())
            why = file.close_error();
        else if (!file.check_written(why))
            ;
        else
            continue;
        context_.append_library_error("Error: Could not complete output file \"" + record.path + "\".", "libsndfile",
                                      why);
        ok = false;
    }
    // The commit is attempted only when every member passed. error_member is mapped back to a path
    // by scanning the records, and the path stays empty if no record matches.
    if (ok && !context_.job_set->commit()) {
        const int member = context_.job_set->error_member();
        std::string path;
        for (const OutputRecord& record : context_.outputs)
            if (record.job_member && static_cast<int>(*record.job_member) == member) path = record.path;
        context_.append_library_error("Error: Could not complete output file \"" + path + "\".", "libsndfile",
                                      "System error : " + context_.job_set->error() + ".");
        ok = false;
    }
    if (!ok) {
        // After any failure every member's path is listed, not only the failing one, because no
        // target changes.
        for (const OutputRecord& record : context_.outputs)
            if (record.job_member) context_.unwritten_outputs.push_back(record.path);
    }
    end_job();
    return ok;
}

}  // namespace talvorn
