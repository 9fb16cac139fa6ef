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

// Output of a measuring pass: counted, and held while it stays small.
struct measure_output {
    uint64_t length;
    std::vector<uint8_t> held;
    bool held_whole;
};

static bool measure_bytes(void *ctx, const uint8_t *buf, size_t n) {
    measure_output *out = static_cast<measure_output *>(ctx);
    out->length += n;
    if (out->held_whole && out->held.size() + n <= HOLD_LIMIT) {
        out->held.insert(out->held.end(), buf, buf + n);
    } else if (out->held_whole) {
        out->held_whole = false;
        std::vector<uint8_t>().swap(out->held);
    }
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
    int codings[2] = {settings.coding, -1};
    if (settings.coding == PACK_CODING_AUTO) {
        codings[0] = DCL_CODING_BINARY;
        codings[1] = DCL_CODING_ASCII;
    }
    bool have = false;
    for (int pass = 0; pass < 2 && codings[pass] >= 0; ++pass) {
        file_input in;
        if (!open_input(file, &in, pass == 0 ? progress : nullptr, progress_ctx, error)) return false;
        measure_output m{0, {}, true};
        dcl_encode_result r = dcl_implode(read_input, &in, measure_bytes, &m, dcl_coding(codings[pass]),
                                          settings.dict, dcl_level(settings.level));
        if (!close_input(file, &in, error)) return false;
        if (r != DCL_ENC_OK) {
            *error = "encoder failed on " + file.path;
            return false;
        }
        if (m.length < PACK_MIN_ENTRY) {
            if (m.held_whole) m.held.resize(PACK_MIN_ENTRY, 0);
            m.length = PACK_MIN_ENTRY;
        }
        // The smaller entry wins; on a tie the one tried first.
        if (!have || m.length < out->length) {
            out->coding = codings[pass];
            out->length = m.length;
            out->held = std::move(m.held);
            out->held_whole = m.held_whole;
            have = true;
        }
    }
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
    dcl_encode_result r = dcl_implode(read_input, &in, write_bytes, &out, dcl_coding(entry.coding),
                                      settings.dict, dcl_level(settings.level));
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
