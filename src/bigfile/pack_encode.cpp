#include "bigfile/pack_encode.h"

#include "dcl/implode.h"
#include "host/host.h"
#include "host/host_identity.h"

constexpr size_t HOLD_LIMIT = 4u << 20;

// The encoder's input: one open file, with the bytes read counted.
struct file_input {
    host_file *file;
    uint64_t read;
    bool failed;
    pack_progress_fn progress;
    void *progress_ctx;
};

static size_t read_input(void *ctx, uint8_t *buf, size_t n) {
    file_input *in = static_cast<file_input *>(ctx);
    size_t got = host_read(buf, n, in->file);
    if (got < n && !host_eof(in->file)) in->failed = true;
    in->read += got;
    if (in->progress) in->progress(in->progress_ctx, in->read);
    return got;
}

// Output of the measuring pass, per coding: counted, and held while the
// streams held stay small together.
struct measure_output {
    uint64_t length;
    std::vector<uint8_t> held;
    bool held_whole;
};

struct measure_pair {
    measure_output m[2];
};

struct measure_sink {
    measure_pair *pair;
    int coding;
};

static size_t held_bytes(const measure_pair *p) { return p->m[0].held.size() + p->m[1].held.size(); }

static void drop(measure_output *m) {
    m->held_whole = false;
    std::vector<uint8_t>().swap(m->held);
}

static bool measure_bytes(void *ctx, const uint8_t *buf, size_t n) {
    measure_sink *sink = static_cast<measure_sink *>(ctx);
    measure_pair *p = sink->pair;
    measure_output *out = &p->m[sink->coding];
    measure_output *other = &p->m[1 - sink->coding];
    out->length += n;
    if (!out->held_whole) return true;
    // Over the limit the stream that is longer so far is let go: the
    // shorter one is the likelier to be written.
    if (held_bytes(p) + n > HOLD_LIMIT && other->held_whole && other->length >= out->length) drop(other);
    if (held_bytes(p) + n > HOLD_LIMIT) drop(out);
    else out->held.insert(out->held.end(), buf, buf + n);
    return true;
}

static bool open_input(const pack_file &file, file_input *in, pack_progress_fn progress, void *progress_ctx,
                       std::string *error) {
    *in = file_input{open_tree_file(file, error), 0, false, progress, progress_ctx};
    return in->file != nullptr;
}

// Every pass must read the size the walk saw, or the passes would not
// agree on the entry.
static bool close_input(const pack_file &file, file_input *in, std::string *error) {
    host_close(in->file);  // read only: the result says nothing
    if (in->failed) *error = "read error in " + file.path;
    else if (in->read != file.size) *error = changed_message(file);
    return !in->failed && in->read == file.size;
}

bool encode_measure(const pack_file &file, const pack_settings &settings, pack_progress_fn progress,
                    void *progress_ctx, encoded_entry *out, std::string *error) {
    file_input in;
    if (!open_input(file, &in, progress, progress_ctx, error)) return false;
    measure_pair pair{{{0, {}, true}, {0, {}, true}}};
    measure_sink sinks[2] = {{&pair, DCL_CODING_BINARY}, {&pair, DCL_CODING_ASCII}};
    dcl_encode_result r;
    if (settings.coding == PACK_CODING_AUTO) {
        const dcl_out_fn fns[2] = {measure_bytes, measure_bytes};
        void *const ctxs[2] = {&sinks[0], &sinks[1]};
        r = dcl_implode_both(read_input, &in, fns, ctxs, settings.dict, dcl_level(settings.level));
    } else {
        pair.m[1 - settings.coding].held_whole = false;
        r = dcl_implode(read_input, &in, measure_bytes, &sinks[settings.coding], dcl_coding(settings.coding),
                        settings.dict, dcl_level(settings.level));
    }
    if (!close_input(file, &in, error)) return false;
    if (r != DCL_ENC_OK) {
        *error = "encoder failed on " + file.path;
        return false;
    }
    // The smaller entry wins; on a tie the binary one.
    int coding = settings.coding;
    if (coding == PACK_CODING_AUTO)
        coding = pair.m[DCL_CODING_ASCII].length < pair.m[DCL_CODING_BINARY].length ? DCL_CODING_ASCII
                                                                                    : DCL_CODING_BINARY;
    measure_output &m = pair.m[coding];
    if (m.length < PACK_MIN_ENTRY) {
        if (m.held_whole) m.held.resize(PACK_MIN_ENTRY, 0);
        m.length = PACK_MIN_ENTRY;
    }
    out->coding = coding;
    out->length = m.length;
    out->held = std::move(m.held);
    out->held_whole = m.held_whole;
    return true;
}

// Output of the writing pass: into the set, never beyond the measured
// length (the file changed if it grows).
struct write_output {
    layout_writer *writer;
    uint64_t left;
    layout_write_result result;
};

static bool write_bytes(void *ctx, const uint8_t *buf, size_t n) {
    write_output *out = static_cast<write_output *>(ctx);
    if (n > out->left) return false;
    out->left -= n;
    out->result = layout_write_data(out->writer, buf, n);
    return out->result == LAYOUT_WRITE_OK;
}

bool encode_write(layout_writer *writer, const pack_file &file, const pack_settings &settings,
                  const encoded_entry &entry, layout_write_result *layout, std::string *error) {
    *layout = LAYOUT_WRITE_OK;
    if (entry.held_whole) {
        *layout = layout_write_data(writer, entry.held.data(), entry.held.size());
        return *layout == LAYOUT_WRITE_OK;
    }
    file_input in;
    if (!open_input(file, &in, nullptr, nullptr, error)) return false;
    write_output out{writer, entry.length, LAYOUT_WRITE_OK};
    dcl_encode_result r;
    if (settings.coding == PACK_CODING_AUTO) {
        // The tokens of the measuring pass, in the coding it chose.
        dcl_out_fn fns[2] = {nullptr, nullptr};
        void *ctxs[2] = {nullptr, nullptr};
        fns[entry.coding] = write_bytes;
        ctxs[entry.coding] = &out;
        r = dcl_implode_both(read_input, &in, fns, ctxs, settings.dict, dcl_level(settings.level));
    } else {
        r = dcl_implode(read_input, &in, write_bytes, &out, dcl_coding(entry.coding), settings.dict,
                        dcl_level(settings.level));
    }
    // A failed write stops the encoder short of the file's end: that
    // failure is the one to tell.
    bool read_whole = close_input(file, &in, error);
    if (out.result != LAYOUT_WRITE_OK) {
        *layout = out.result;
        return false;
    }
    if (!read_whole) return false;
    // Only streams longer than the padding are ever written this way.
    if (r != DCL_ENC_OK || out.left != 0) {
        *error = changed_message(file);
        return false;
    }
    return true;
}
