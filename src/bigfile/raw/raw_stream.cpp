/*
 * Carries one raw stream from an input to standard output and turns the way it ended into a
 * message and an exit status. raw_open must succeed first. The library then calls raw_read and
 * raw_write with the same raw_run as context, and raw_finish comes last. The callbacks can only
 * return a code to the library, so they leave the failure itself in the run, where raw_finish
 * finds it.
 */
#include "bigfile/raw/raw_stream.h"

#include <cerrno>

#include "host/host.h"
#include "host/host_identity.h"
#include "bigfile/commands.h"
#include "bigfile/report.h"

// The input, when it is a file of the user's: standard input stays open.
static void close_input(raw_run *run) {
    // The fields are reset as well, so a second call closes nothing.
    if (run->in_is_file) host_close(run->in);
    run->in_is_file = false;
    run->in = nullptr;
}

int raw_open(raw_run *run, const parsed_options &opts) {
    const std::string path = opts.positional.empty() ? "-" : opts.positional[0];
    // Both zero stands for an identity that is not known.
    host_identity in_id = {0, 0};
    if (path == "-") {
        run->in_name = "standard input";
        run->in = host_standard_input();
        if (!run->in) {
            complain(nullptr, "%s\n", failure_words(failed_call("cannot read standard input")).c_str());
            return EXIT_DATA_ERROR;
        }
        in_id = host_identity_of(run->in);
    } else {
        run->in_name = path;
        host_opened opened;
        run->in = host_open_by_path(path.c_str(), &opened);
        if (!run->in) {
            complain(nullptr, "%s\n", failure_words(failed_call("cannot open", path)).c_str());
            return EXIT_DATA_ERROR;
        }
        run->in_is_file = true;
        in_id = {opened.device, opened.inode};
    }
    run->out = host_standard_output();
    if (!run->out) {
        complain(nullptr, "%s\n", failure_words(failed_call("cannot write to standard output")).c_str());
        standard_output_failure_told();
        close_input(run);
        return EXIT_DATA_ERROR;
    }
    // Writing over the input while reading it would never end, or read
    // what was written.
    const host_identity out_id = host_identity_of(run->out);
    // An unknown output identity (0, 0) matches nothing, so two unknown ones are not taken for the
    // same file. "bigfile implode a >> a" is the case refused here.
    if ((out_id.device || out_id.inode) && out_id.device == in_id.device && out_id.inode == in_id.inode) {
        complain(nullptr, "standard output is %s itself\n", printable(run->in_name).c_str());
        close_input(run);
        return EXIT_DATA_ERROR;
    }
    return 0;
}

size_t raw_read(void *ctx, void *buf, size_t size) {
    raw_run *run = static_cast<raw_run *>(ctx);
    const size_t n = host_read(buf, size, run->in);
    // A read of no bytes is a failure only when some were asked for and the input is not at its
    // end. A short read is passed on as data.
    if (n == 0 && size != 0 && !host_eof(run->in)) {
        // EIO stands in when errno was left at 0, so that the failure has a cause to name.
        if (errno == 0) errno = EIO;
        run->read_failed = failed_call("cannot read", run->in_name);
        return DCL_READ_ERROR;
    }
    run->read += n;
    return n;
}

int raw_write(void *ctx, const void *buf, size_t size) {
    raw_run *run = static_cast<raw_run *>(ctx);
    if (host_write(buf, size, run->out) != size) {
        run->write_failed = failed_call("cannot write to standard output");
        return 1;
    }
    run->written += size;
    return 0;
}

int raw_finish(raw_run *run, dcl_result result) {
    close_input(run);
    // After a failed write the flush is skipped, which keeps the first cause. A failed flush
    // replaces any other result, even DCL_OK, since buffered bytes may be lost.
    if (result != DCL_WRITE_FAILED && host_flush(run->out) != 0) {
        run->write_failed = failed_call("cannot write to standard output");
        result = DCL_WRITE_FAILED;
    }
    if (result == DCL_OK) return 0;
    std::string why;
    if (result == DCL_READ_FAILED) why = failure_words(run->read_failed);
    else if (result == DCL_WRITE_FAILED) why = failure_words(run->write_failed);
    else why = printable(run->in_name) + ": " + dcl_result_words(result);
    if (result == DCL_WRITE_FAILED) standard_output_failure_told();
    // What went out before the fault cannot be taken back from a pipe or
    // a terminal: the message says it is not whole.
    if (run->written > 0 && result != DCL_WRITE_FAILED)
        why += "; the " + count_of(run->written, "byte", "bytes") + " already written to standard output " +
               (run->written == 1 ? "is" : "are") + " not the whole data";
    complain(nullptr, "%s\n", why.c_str());
    return EXIT_DATA_ERROR;
}
