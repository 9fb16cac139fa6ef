// Which names in an output directory are pack's own, as functions: those
// it may replace or remove. A name taken for one of them by mistake is a
// user's file lost; one missed is a stale temporary left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bigfile/pack/names.h"

namespace {

TEST(OwnNames, TheBigFilesOfTheSetTheTemporariesAndTheLocksAreOwnedAndNothingElse) {
    struct row {
        const char *name;
        bool owned;
    };
    const row rows[] = {
        {"GAME.000", true},
        {"game.999", true},
        {"GaMe.017", true},
        {"GAME.00", false},
        {"GAME.0000", false},
        {"GAME.00A", false},
        {"GAME_000", false},
        {"GAMES.000", false},
        {"GAM.000", false},
        {"GAME.000.BAK", false},
        {".bigfile-123-000.tmp", true},
        {".bigfile-123-old-999.tmp", true},
        {".bigfile-0-000.tmp", true},
        {".bigfile--000.tmp", false},
        {".bigfile-123-00.tmp", false},
        {".bigfile-123-0000.tmp", false},
        {".bigfile-123-000.tmp.x", false},
        {".bigfile-123-000.TMP", false},
        {".bigfile-123-new-000.tmp", false},
        {".bigfile-12a-000.tmp", false},
        {".BIGFILE-123-000.tmp", false},
        {"bigfile-123-000.tmp", false},
        // The scratch file's name of a host without unnamed files, and the
        // locks of a set (any set's) and of a run.
        {".bigfile-123-scratch-aB3xYz", true},
        {".bigfile-123-scratch-aB3xY", false},
        {".bigfile-scratch-aB3xYz", false},
        {".bigfile-GAME.lock", true},
        {".bigfile-OTHER-1.lock", true},
        {".bigfile-A.B.lock", false},
        {".bigfile-.lock", false},
        {".bigfile-123.run.lock", true},
        {".bigfile-123.run.lock.x", false},
        {"GAME.lock", false},
    };
    for (const row &r : rows) EXPECT_EQ(pack_owns_name("GAME", r.name), r.owned) << r.name;
}

TEST(OwnNames, ATemporaryNamesTheProcessThatWritesIt) {
    EXPECT_EQ(temporary_pid(temporary_name(4242, 7)), 4242);
    EXPECT_EQ(temporary_name(4242, 7), ".bigfile-4242-007.tmp");
    EXPECT_EQ(aside_name(4242, 7), ".bigfile-4242-old-007.tmp");
    EXPECT_EQ(temporary_pid(aside_name(4242, 7)), -1);  // kept aside, not being written
    EXPECT_EQ(aside_pid(aside_name(4242, 7)), 4242);
    EXPECT_EQ(aside_pid(temporary_name(4242, 7)), -1);
    EXPECT_EQ(temporary_pid(".bigfile-999999999-000.tmp"), 999999999);
    EXPECT_EQ(temporary_pid(".bigfile-9999999999-000.tmp"), -1);  // no process has a number that long
    EXPECT_EQ(temporary_pid(".bigfile-99999999999999999999-000.tmp"), -1);
    EXPECT_EQ(temporary_pid("GAME.000"), -1);
}

TEST(OwnNames, WhatARunLeavesNamesItsProcessAndTheKeptOldFilesDoNot) {
    // What a later run removes once that run's lock is free.
    EXPECT_EQ(owner_pid(temporary_name(4242, 7)), 4242);
    EXPECT_EQ(owner_pid(scratch_prefix(4242) + "aB3xYz"), 4242);
    EXPECT_EQ(owner_pid(run_lock_name(4242)), 4242);
    EXPECT_EQ(run_lock_name(4242), ".bigfile-4242.run.lock");
    EXPECT_EQ(owner_pid(aside_name(4242, 7)), -1);  // the user's old big file
    EXPECT_EQ(owner_pid(set_lock_name("4242")), -1);  // a set's lock, held by whichever run packs it
    EXPECT_EQ(owner_pid(".bigfile-9999999999.run.lock"), -1);
    // The spellings of one set share its lock.
    EXPECT_EQ(set_lock_name("game"), ".bigfile-GAME.lock");
    EXPECT_EQ(set_lock_name("GaMe"), set_lock_name("GAME"));
}

TEST(OwnNames, TheSetsSpellingIsTheExactNameElseTheFirstInAnyCase) {
    const std::vector<std::string> names = {"Game.000", "game.000", "game.001"};
    EXPECT_EQ(*name_match(names, "game.000"), "game.000");
    EXPECT_EQ(*name_match(names, "GAME.000"), "Game.000");
    EXPECT_EQ(name_match(names, "GAME.002"), nullptr);
    EXPECT_EQ(set_spelling(names, "GAME"), "Game");
    EXPECT_EQ(set_spelling(names, "game"), "game");
    EXPECT_EQ(set_spelling({"OTHER.000"}, "GAME"), "GAME");
}

}  // namespace
