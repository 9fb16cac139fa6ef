#include "bigfile/pack/swap.h"

#include <new>

#include "set/layout_format.h"
#include "set/paths.h"
#include "bigfile/out_of_memory.h"
#include "bigfile/pack/names.h"
#include "host/host.h"
#include "host/host_identity.h"
#include "host/host_tree.h"
#include "host/process.h"

// Pack writes host paths alone, which no tree maps (the calls take none).

enum old_file { OLD_NONE, OLD_LINKED, OLD_TO_MOVE, OLD_MOVED };

// Big file i of the swap.
struct swap_step {
    std::string final;  // its host path under the set's name
    std::string aside;  // where the old file there is kept
    old_file old = OLD_NONE;
    bool swapped = false;  // the new file is at `final`
};

struct swap {
    pack_output *out;
    std::vector<swap_step> steps;
    std::vector<std::string> surplus;  // old big files after the new last one
    std::vector<failure> *messages;
};

static std::string listed_dir(const pack_output *o) { return o->dir.empty() ? "." : o->dir; }

// The paths of the swap, refused where a directory stands at one.
static bool plan(swap *s, const std::vector<std::string> &names, int count) {
    pack_output *o = s->out;
    std::string spelling = o->replacing ? set_spelling(names, o->base) : o->base;
    s->steps.resize((size_t)count);
    for (int i = 0; i < count; ++i) {
        swap_step &step = s->steps[(size_t)i];
        step.final = o->dir + big_file_name(spelling, i);
        if (!o->replacing) {
            if (name_match(names, big_file_name(o->base, i))) {
                std::string path = o->dir + big_file_name(o->base, i);
                s->messages->push_back(refused(path + " exists (use --force to replace the set)"));
                return false;
            }
            continue;
        }
        host_kind kind = host_stat(step.final.c_str()).kind;
        if (kind == HOST_KIND_UNKNOWN) {
            s->messages->push_back(failed_call("cannot read", step.final));
            return false;
        }
        if (kind == HOST_KIND_DIRECTORY) {
            s->messages->push_back(refused(step.final + " is a directory (not replaced)"));
            return false;
        }
        if (kind != HOST_KIND_MISSING) {
            step.aside = o->dir + aside_name(host_process_id(), i);
            step.old = OLD_LINKED;
        }
    }
    for (int i = count; o->replacing && i < LAYOUT_MAX_BIG_FILES; ++i) {
        std::string path = o->dir + big_file_name(spelling, i);
        host_kind kind = host_stat(path.c_str()).kind;
        if (kind == HOST_KIND_MISSING) break;
        if (kind == HOST_KIND_DIRECTORY || kind == HOST_KIND_UNKNOWN) {
            s->messages->push_back(kind == HOST_KIND_DIRECTORY ? refused(path + " is a directory (not replaced)")
                                                               : failed_call("cannot read", path));
            return false;
        }
        s->surplus.push_back(path);
    }
    return true;
}

// Every old file back at its name, every new one gone; what cannot be put
// back is told.
static void put_back(swap *s) {
    for (size_t i = 0; i < s->steps.size(); ++i) {
        swap_step &step = s->steps[i];
        if (!step.swapped) host_delete(nullptr, output_temporary((int)i));
        bool kept = step.old == OLD_MOVED || (step.old == OLD_LINKED && step.swapped);
        // The one name of the tool's own that is told: the user's old file
        // is there.
        if (kept && host_rename(nullptr, step.aside.c_str(), step.final.c_str()) != 0)
            s->messages->push_back(failed_call("the old " + step.final + " is left at", step.aside));
        else if (step.old == OLD_LINKED && !step.swapped)
            host_delete(nullptr, step.aside.c_str());  // the old file is still at its name
        else if (step.old == OLD_NONE && step.swapped)
            host_delete(nullptr, step.final.c_str());
    }
    output_temporaries_gone();
}

// The renames: each old file kept aside first, then the new one over its
// name. False, with everything put back, when a step fails.
static bool put_in_place(swap *s) {
    for (swap_step &step : s->steps) {
        // A file system without hard links (or a file that takes no more):
        // the old file is moved aside at its turn instead.
        if (step.old == OLD_LINKED && host_link(step.final.c_str(), step.aside.c_str()) != 0)
            step.old = OLD_TO_MOVE;
    }
    for (size_t i = 0; i < s->steps.size(); ++i) {
        swap_step &step = s->steps[i];
        if (step.old == OLD_TO_MOVE) {
            if (host_rename(nullptr, step.final.c_str(), step.aside.c_str()) != 0) {
                s->messages->push_back(failed_call("cannot move aside", step.final));
                step.old = OLD_NONE;
                step.aside.clear();
                put_back(s);
                return false;
            }
            step.old = OLD_MOVED;
        }
        // Only an old big file linked aside is replaced: whatever else
        // stands at the name appeared meanwhile and is not ours to replace.
        if (host_rename(nullptr, output_temporary((int)i), step.final.c_str(), step.old == OLD_LINKED) != 0) {
            s->messages->push_back(failed_call("cannot put in place", step.final));
            put_back(s);
            return false;
        }
        step.swapped = true;
    }
    output_temporaries_gone();
    return true;
}

// The new set is whole: what is left of the old one goes, the big files
// after the new last one first, so that the set read without a count is
// the new one as soon as possible.
static void remove_old(swap *s, int count) {
    for (const std::string &path : s->surplus)
        if (host_delete(nullptr, path.c_str()) != 0) {
            failure left = failed_call("cannot delete", path + " of the older set");
            left.advice = "give the count " + std::to_string(count) + " when reading the new set";
            s->messages->push_back(left);
        }
    for (const swap_step &step : s->steps)
        if (step.old != OLD_NONE && host_delete(nullptr, step.aside.c_str()) != 0)
            s->messages->push_back(failed_call("cannot delete", step.aside + " (the old " + step.final + ")"));
}

// Without --force: big files of an older set after the new last one are
// kept, and read as part of the new set by anyone who does not give the
// count.
static void warn_of_leftover(const pack_output *o, const std::vector<std::string> &names, int count,
                             std::string *warning) {
    if (count < LAYOUT_MAX_BIG_FILES && name_match(names, big_file_name(o->base, count)))
        *warning = o->dir + big_file_name(o->base, count) + " of an older set is left; give the count " +
                   std::to_string(count) + " when reading the new set";
}

swap_result output_finish(pack_output *o, int count, std::vector<failure> *messages, std::string *warning) {
    if (!output_close_current(o)) {
        messages->push_back(o->failed);
        output_abandon(o);
        return SWAP_FAILED;
    }
    std::vector<std::string> names;
    if (host_list_directory(listed_dir(o).c_str(), &names) != 0) {
        failure why = failed_call("cannot read directory", output_shown_dir(o));
        out_of_memory_if(why.code);
        messages->push_back(why);
        output_abandon(o);
        return SWAP_FAILED;
    }
    swap s{o, {}, {}, messages};
    if (!plan(&s, names, count)) {
        output_abandon(o);
        return SWAP_FAILED;
    }
    // Running out of memory halfway through the renames would end the run
    // with a set of old and new big files: the renames and their messages
    // draw on a reserve instead. Without one, nothing is renamed yet, and
    // the run ends as any other that runs out.
    if (!out_of_memory_hold_reserve()) throw std::bad_alloc();
    host_signal_hold before;
    if (host_hold_stop_signals(&before) != 0) {
        out_of_memory_release_reserve();
        messages->push_back(failed_call("cannot hold off SIGINT, SIGTERM and SIGHUP while the set is put in place"));
        output_abandon(o);
        return SWAP_FAILED;
    }
    bool placed = put_in_place(&s);
    if (placed) remove_old(&s, count);
    host_release_stop_signals(&before);
    out_of_memory_release_reserve();
    if (!placed) return SWAP_FAILED;
    if (!o->replacing) warn_of_leftover(o, names, count, warning);
    return messages->empty() ? SWAP_DONE : SWAP_LEFT_OVER;
}
