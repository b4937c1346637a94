// engine/tests/forecasting/parsers_test.cc
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "../fuzz.h"
#include "tse/core/error.h"
#include "tse/core/json_io.h"
#include "tse/forecasting/algorithm.h"
#include "tse/forecasting/vosterin.h"

namespace {

using tse::EngineException;
using tse::ErrorKind;

// Gives a Holt-Winters model past initialisation: a season of 4 times 3 training seasons needs 12
// samples, and it gets 20 at ticks 0 to 19. The count of 20 is also searched for in the saved text
// by RefusesForeignAndNewerDocuments, so change both together.
tse::forecasting::Vosterin trained_model() {
    tse::forecasting::Vosterin model(tse::forecasting::Algorithm(
        "holt-winters",
        {{"samples_per_season", 4}, {"initial_training_seasons", 3}, {"error_history_length", 2}}));
    // bulk_train takes its data as JSON array texts. The closing brackets are added at the call,
    // and the separator is left out at t = 0.
    std::string ticks = "[", values = "[";
    for (int t = 0; t < 20; ++t) {
        ticks += (t ? ", " : "") + std::to_string(t);
        // At t = 5 this is 5 + 1 + 0.5 + 2 * 0.05 = 6.6: a season of 4, a slope and a small
        // disturbance of period 3.
        values += (t ? ", " : "") + std::to_string(5 + t % 4 + 0.1 * t + (t % 3) * 0.05);
    }
    model.bulk_train(ticks + "]", values + "]");
    return model;
}

// Only the ticks text is varied; the values stay at four numbers, so the two lengths may disagree.
// A new model per text keeps an accepted one from influencing the next.
TEST(Fuzz, BulkTrainTexts) {
    tse::testing::fuzz("[1, 2, 3, 4]", [](const std::string &text) {
        auto model = trained_model();
        model.bulk_train(text, "[1.0, 2.0, 3.0, 4.0]");
    });
}

// Varies the raw text, so much of what it covers is parsing. A loaded model is dropped unused
// here; ModelTextLeavesOfEveryAlgorithm goes on to call it.
TEST(Fuzz, ModelTextsOfEveryAlgorithm) {
    const std::vector<std::pair<std::string, tse::Json>> algorithms = {
        {"holt-winters",
         {{"samples_per_season", 4}, {"initial_training_seasons", 3}, {"error_history_length", 2}}},
        {"arima",
         {{"error_horizon_length", 2},
          {"use_full_error_history", false},
          {"force_model", true},
          {"min_training_data", 30},
          {"p_min", 0},
          {"p_max", 2},
          {"d", -1},
          {"q_min", 0},
          {"q_max", 1}}},
        {"arma",
         {{"min_training_data", 30}, {"p_min", 0}, {"p_max", 2}, {"q_min", 0}, {"q_max", 1}}},
        {"bats", {{"training_sample_size", 30}, {"box_cox_transform", true}}},
        {"auto", {{"min_training_data", 30}, {"error_history_length", 1}}},
    };
    for (const auto &[kind, settings] : algorithms) {
        SCOPED_TRACE(kind);
        for (size_t n : {10u, 60u}) {  // before and after initialisation
            tse::forecasting::Vosterin model{tse::forecasting::Algorithm(kind, settings)};
            // The values lie between 4 and 6.04, so they stay positive for the Box-Cox transform.
            for (size_t t = 0; t < n; ++t)
                model.update(static_cast<long long>(t),
                             5.0 + std::sin(0.7 * double(t)) + 0.01 * double(t % 5));
            tse::testing::fuzz(model.serialize(), [](const std::string &t) {
                tse::forecasting::Vosterin::deserialize(t);
            });
        }
    }
}

// Replaces each leaf of a model text in turn by hostile values: the text must either be refused
// with an engine error or give a model that answers and updates without failing otherwise.
TEST(Fuzz, ModelTextLeavesOfEveryAlgorithm) {
    // The history settings differ from the list above: Holt-Winters turns the full error history
    // off and ARIMA turns it on, so other state is saved.
    const std::vector<std::pair<std::string, tse::Json>> algorithms = {
        {"holt-winters",
         {{"samples_per_season", 4},
          {"initial_training_seasons", 3},
          {"error_history_length", 2},
          {"use_full_error_history", false}}},
        {"arima",
         {{"error_horizon_length", 2},
          {"use_full_error_history", true},
          {"force_model", true},
          {"min_training_data", 30},
          {"p_min", 0},
          {"p_max", 2},
          {"d", -1},
          {"q_min", 0},
          {"q_max", 1}}},
        {"bats", {{"training_sample_size", 30}, {"box_cox_transform", true}}},
        {"auto", {{"min_training_data", 30}, {"error_history_length", 1}}},
    };
    // Wrong signs, fractions, wrong types and a large count. 10^18 still fits in a long long, so
    // it arrives as a valid integer and has to be caught by its size, not its type.
    const std::vector<tse::Json> hostile = {
        -1,    0,       1000000000000000000LL, 1.5,
        "x",   nullptr, tse::Json::array(),    tse::Json::object(),
        "NaN", true};
    for (const auto &[kind, settings] : algorithms) {
        for (size_t n : {10u, 60u}) {
            tse::forecasting::Vosterin model{tse::forecasting::Algorithm(kind, settings)};
            for (size_t t = 0; t < n; ++t)
                model.update(static_cast<long long>(t), 5.0 + std::sin(0.7 * double(t)));
            tse::Json document = tse::Json::parse(model.serialize());
            // Flattening is used just for its keys, which are JSON pointers to the leaves; the
            // values are changed in the nested document.
            tse::Json flat = document.flatten();
            for (const auto &leaf : flat.items()) {
                const std::string pointer = leaf.key();
                for (const auto &value : hostile) {
                    // Starts from the intact document again, so exactly one leaf is replaced at a
                    // time.
                    tse::Json changed = document;
                    changed[tse::Json::json_pointer(pointer)] = value;
                    std::string text = changed.dump();
                    SCOPED_TRACE(kind + " " + pointer + " = " + value.dump());
                    // There is no inner try, so the first engine error ends the checks for this
                    // text and counts as an accepted outcome.
                    tse::testing::expect_engine_error_or_success([&] {
                        auto loaded = tse::forecasting::Vosterin::deserialize(text);
                        // Training ended at tick n - 1, so for n = 10 these are 10, the next tick,
                        // and 13.5, a time between ticks.
                        for (double tick : {double(n), n + 3.5}) {
                            loaded.forecast_at(tick);
                            loaded.error_at(tick);
                            loaded.bounds_at(tick, 0.9);
                        }
                        loaded.serialize();
                        loaded.to_string();
                        // The next tick follows what the loaded text claims, since the replaced
                        // leaf may be the last tick itself. Even 10^18 + 1 does not overflow.
                        loaded.update(
                            loaded.last_time_updated() == tse::forecasting::Vosterin::kNoTick
                                ? 0
                                : loaded.last_time_updated() + 1,
                            1.0);
                    });
                }
            }
        }
    }
}

// Replaces one fragment of a valid text per case, so the rest stays loadable and the expected
// message identifies the check that refused it.
TEST(ModelText, RefusesForeignAndNewerDocuments) {
    std::string text = trained_model().serialize();
    struct Case {
        std::string from, to, expected;
    };
    for (const auto &c :
         std::vector<Case>{{"\"tse.vosterin\"", "\"tse.kshape\"", "not a 'tse.vosterin' document"},
                           {"\"version\":1", "\"version\":2", "version 2 is not supported"},
                           {"\"holt-winters\"", "\"no-such-model\"", "not available"},
                           {"\"count\":20", "\"count\":-1", "count=-1 must be between 0"}}) {
        std::string changed = text;
        auto at = changed.find(c.from);
        // Guards against a change in how texts are written: without the fragment, replace() would
        // get npos and throw std::out_of_range instead of testing anything.
        ASSERT_NE(at, std::string::npos) << c.from;
        changed.replace(at, c.from.size(), c.to);
        try {
            tse::forecasting::Vosterin::deserialize(changed);
            ADD_FAILURE() << "accepted " << c.to;
        } catch (const EngineException &e) {
            EXPECT_NE(e.message().find(c.expected), std::string::npos) << e.message();
        }
    }
    // Well-formed JSON that is no model document: the wrong root type, and an object without any
    // fields.
    EXPECT_THROW(tse::forecasting::Vosterin::deserialize("[1, 2]"), EngineException);
    EXPECT_THROW(tse::forecasting::Vosterin::deserialize("{}"), EngineException);
}

TEST(ModelFile, WritesAtomicallyAndRefusesDamagedFiles) {
    std::string path = ::testing::TempDir() + "tse_model_file.json";
    auto model = trained_model();
    model.save(path);
    auto loaded = tse::forecasting::Vosterin::load(path);
    EXPECT_EQ(loaded.serialize(), model.serialize());
    {
        // The inner scope closes the stream, which flushes the cut text to disk before the load
        // below reads it.
        std::ofstream damaged(path, std::ios::trunc);
        damaged << model.serialize().substr(0, 40);
    }
    EXPECT_THROW(tse::forecasting::Vosterin::load(path), EngineException);
    // With the file gone the error must be of kind IO, which lets a caller tell a missing file
    // from a damaged one.
    std::remove(path.c_str());
    try {
        tse::forecasting::Vosterin::load(path);
        ADD_FAILURE() << "loaded a missing file";
    } catch (const EngineException &e) {
        EXPECT_EQ(e.kind(), ErrorKind::IO);
    }
    EXPECT_THROW(model.save("/nonexistent-folder/model.json"), EngineException);
}

TEST(ModelFile, ConcurrentSavesToOnePathLeaveOneWholeModel) {
    // Long pre-initialisation buffers make texts of a few hundred kilobytes.
    auto folder = std::filesystem::path(::testing::TempDir()) /
                  ("tse_concurrent_" + std::to_string(::getpid()));
    // The process id in the name keeps parallel test runs apart; the count of files at the end
    // relies on nobody else writing here.
    std::filesystem::create_directories(folder);
    std::string path = (folder / "model.json").string();
    std::vector<tse::forecasting::Vosterin> models;
    std::vector<std::string> texts;
    for (int m = 0; m < 4; ++m) {
        // Two seasons of 50000 need 100000 samples, so 20000 leave the model uninitialised with
        // its buffer in the text.
        models.emplace_back(tse::forecasting::Algorithm(
            "holt-winters", {{"samples_per_season", 50000}, {"initial_training_seasons", 2}}));
        std::string ticks = "[", values = "[";
        for (int t = 0; t < 20000; ++t) {
            ticks += (t ? ", " : "") + std::to_string(t);
            // Model m has values from m * 1000 + 0.5 to m * 1000 + 96.5, so the four texts differ
            // and a mixture of two would match none of them.
            values += (t ? ", " : "") + std::to_string(m * 1000 + t % 97) + ".5";
        }
        models.back().bulk_train(ticks + "]", values + "]");
        texts.push_back(models.back().serialize());
    }
    std::vector<std::thread> savers;
    std::atomic<int> failures{0};
    for (int m = 0; m < 4; ++m) {
        // m is captured by value because the loop changes it while threads run. Each thread saves
        // its own model, so the path is what they share.
        savers.emplace_back([&, m] {
            for (int round = 0; round < 20; ++round) {
                try {
                    models[m].save(path);
                } catch (const EngineException &) {
                    // Counted and checked after the join, because an exception leaving a thread
                    // function would terminate the process.
                    ++failures;
                }
            }
        });
    }
    for (auto &s : savers) s.join();
    EXPECT_EQ(failures.load(), 0);
    // Which of the 80 saves comes last is not fixed, so the file may equal any of the four texts,
    // but it must equal one completely.
    std::string saved = tse::forecasting::Vosterin::load(path).serialize();
    EXPECT_NE(std::find(texts.begin(), texts.end(), saved), texts.end());
    // Only the target is left: every temporary file was renamed over it.
    auto left = std::distance(std::filesystem::directory_iterator(folder),
                              std::filesystem::directory_iterator());
    EXPECT_EQ(left, 1);
    std::filesystem::remove_all(folder);
}

TEST(ModelFile, RefusesPathsTheCLibraryWouldCutShort) {
    // A file under the name the C library would cut the path to: neither call may touch it.
    std::string prefix = ::testing::TempDir() + "tse_nul_target";
    // Default settings and no data, so its text differs from that of trained_model() and an
    // overwrite would show.
    tse::forecasting::Vosterin other(
        tse::forecasting::Algorithm("holt-winters", tse::Json::object()));
    other.save(prefix);
    // The explicit length of 6 keeps the NUL and the five characters after it. Without it the
    // literal would end at the NUL and the path would equal the prefix.
    std::string path = prefix + std::string("\0.json", 6);
    auto model = trained_model();
    // std::function gives the two lambdas a common type, which the braced list needs.
    for (auto call : {std::function<void()>([&] { model.save(path); }),
                      std::function<void()>([&] { tse::forecasting::Vosterin::load(path); })}) {
        try {
            call();
            ADD_FAILURE() << "used a path with a NUL";
        } catch (const EngineException &e) {
            // The path must be refused as an argument; an IO error would mean that it had got as
            // far as the file system.
            EXPECT_EQ(e.kind(), ErrorKind::IllegalArgument);
        }
    }
    // Shows that the refused save left the file under the shortened name as it was.
    EXPECT_EQ(tse::forecasting::Vosterin::load(prefix).serialize(), other.serialize());
    std::remove(prefix.c_str());
}

}  // namespace
