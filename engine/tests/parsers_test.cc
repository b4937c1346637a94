// engine/tests/parsers_test.cc
#include <gtest/gtest.h>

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

#include <unistd.h>

#include "tse/core/bulk_text.h"
#include "tse/core/error.h"
#include "tse/core/json_io.h"
#include "tse/forecasting/algorithm.h"
#include "tse/forecasting/vosterin.h"

namespace {

using tse::BulkItem;
using tse::EngineException;
using tse::ErrorKind;

// One row of the table. Both vectors need one entry per list item, because the loop indexes kinds
// with the same i after comparing the parsed size with numbers only.
struct BulkCase {
    const char *text;
    std::vector<double> numbers;  // NaN for None/nan
    std::vector<BulkItem::Kind> kinds;
};

TEST(BulkList, ParsesPythonPrintedLists) {
    using K = BulkItem::Kind;
    const double nan = std::nan("");
    const double inf = INFINITY;
    std::vector<BulkCase> cases = {
        {"[]", {}, {}},
        {" [ ] ", {}, {}},
        {"[0, 1, 2]", {0, 1, 2}, {K::Int, K::Int, K::Int}},
        {"[-3,+4]", {-3, 4}, {K::Int, K::Int}},
        {"[1.5, 1e-05, -0.0, 1e+16]",
         {1.5, 1e-05, -0.0, 1e16},
         {K::Float, K::Float, K::Float, K::Float}},
        {"[nan, inf, -inf, None]", {nan, inf, -inf, nan}, {K::Float, K::Float, K::Float, K::None}},
        {"[True, False]", {1, 0}, {K::Bool, K::Bool}},
        {"[np.float64(2.5), np.int64(7), np.float64(nan)]",
         {2.5, 7, nan},
         {K::Float, K::Int, K::Float}},
        {"[99999999999999999999]", {1e20}, {K::Int}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        auto items = tse::parse_bulk_list(c.text, "test");
        ASSERT_EQ(items.size(), c.numbers.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].kind, c.kinds[i]);
            // NaN compares unequal even to itself, so a missing number is tested by class instead
            // of by value.
            if (std::isnan(c.numbers[i])) {
                EXPECT_TRUE(std::isnan(items[i].number));
            } else {
                // Exact equality is meant: the parsed double must be the same one the compiler
                // makes of the literal.
                EXPECT_EQ(items[i].number, c.numbers[i]);
                // -0.0 == 0.0 holds, so the comparison above would let a lost minus sign pass.
                EXPECT_EQ(std::signbit(items[i].number), std::signbit(c.numbers[i]));
            }
        }
    }
    // Twenty nines lie beyond the long long maximum of about 9.22e18. The item keeps kind Int and
    // its number rounds to 1e20, so fits_long is what tells a caller that the exact integer is not
    // available.
    EXPECT_FALSE(tse::parse_bulk_list("[99999999999999999999]", "t")[0].fits_long);
}

TEST(BulkList, RejectsMalformedTextsWithTheirPosition) {
    // The last text is a 1 followed by 400 zeros: well-formed as an integer, but above the largest
    // double of about 1.8e308, so it has to be refused too.
    std::vector<std::string> texts = {"",       "[",      "]",       "[1,]",   "[,1]",
                                      "[1 2]",  "[1,,2]", "[1] x",   "(1, 2)", "[1.2.3]",
                                      "[1e]",   "[--1]",  "['a']",   "[none]", "[np.float64(1]",
                                      "[1-2]",  "[0x10]", "[1" + std::string(400, '0') + "]"};
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        try {
            tse::parse_bulk_list(text, "values");
            // Reached only when no exception was thrown. The failure is recorded without leaving
            // the loop, so the remaining texts are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const EngineException &e) {
            EXPECT_EQ(e.kind(), ErrorKind::Format);
            // The second argument of parse_bulk_list has to come back as the prefix of the
            // message, so that a user can tell which list was wrong.
            EXPECT_NE(e.message().find("values: "), std::string::npos);
            EXPECT_NE(e.message().find("position"), std::string::npos);
        }
    }
}

// Builds the model shared by several tests. Its 20 observations exceed the 4 * 3 = 12 of the
// initial training seasons, and the test that edits "count":20 in the serialized text depends on
// that exact number.
tse::forecasting::Vosterin trained_model() {
    tse::forecasting::Vosterin model(tse::forecasting::Algorithm(
        "holt-winters",
        {{"samples_per_season", 4}, {"initial_training_seasons", 3}, {"error_history_length", 2}}));
    std::string ticks = "[", values = "[";
    for (int t = 0; t < 20; ++t) {
        ticks += (t ? ", " : "") + std::to_string(t);
        // A season of four, a slow trend and a small ripple of period three. For t = 7 the value
        // is 5 + 3 + 0.7 + 0.05 = 8.75, written as 8.750000 by to_string.
        values += (t ? ", " : "") + std::to_string(5 + t % 4 + 0.1 * t + (t % 3) * 0.05);
    }
    model.bulk_train(ticks + "]", values + "]");
    return model;
}

// Every parser must answer random and truncated input with an engine error, never a crash,
// a hang or another exception type.
template <class Parse>
void fuzz(const std::string &valid, Parse parse) {
    // A fixed seed repeats the same damage on each run, so a failing text can be reproduced.
    std::mt19937_64 rng(11);
    // Both an accepted text and an EngineException count as a pass. The empty handler stands
    // before the one for std::exception because handlers are tried in order; a crash or a hang is
    // not caught here and shows as a broken test run.
    auto expect_engine_error_or_success = [&](const std::string &text) {
        try {
            parse(text);
        } catch (const EngineException &) {
        } catch (const std::exception &e) {
            ADD_FAILURE() << "non-engine exception " << e.what() << " for " << text.substr(0, 80);
        }
    };
    // Tries about 300 prefixes of a long text and each proper prefix of a short one, starting with
    // the empty string. A text of 3000 characters is cut every 10, one of 57 characters at every
    // length, since the step never drops below 1.
    for (size_t cut = 0; cut < valid.size(); cut += std::max<size_t>(1, valid.size() / 300)) {
        expect_engine_error_or_success(valid.substr(0, cut));
    }
    // Drawn as int because uniform_int_distribution is not defined for character types; the cast
    // to char happens where the byte is stored.
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 3000; ++i) {
        std::string damaged = valid;
        // Needs a non-empty valid text, since size() - 1 would wrap around for an empty one.
        std::uniform_int_distribution<size_t> where(0, damaged.size() - 1);
        // Overwrites one to four bytes, depending on i. Positions may repeat and a drawn byte may
        // equal the old one, so some texts are damaged less than the count suggests.
        for (int k = 0; k < 1 + i % 4; ++k) damaged[where(rng)] = static_cast<char>(byte(rng));
        expect_engine_error_or_success(damaged);
    }
    // Pure noise of 0 to 255 bytes, with NUL and non-ASCII bytes among the possible values.
    for (int i = 0; i < 500; ++i) {
        std::string noise(static_cast<size_t>(byte(rng)), ' ');
        for (char &c : noise) c = static_cast<char>(byte(rng));
        expect_engine_error_or_success(noise);
    }
}

TEST(Fuzz, BulkListParser) {
    fuzz("[0, 1.5, -2e-05, nan, None, True, np.float64(3.25), -inf]",
         [](const std::string &text) { tse::parse_bulk_list(text, "fuzz"); });
}

TEST(Fuzz, BulkTrainTexts) {
    fuzz("[1, 2, 3, 4]", [](const std::string &text) {
        // A new model for each text: bulk_train changes the model, so a shared one would make the
        // outcome depend on the texts accepted before.
        auto model = trained_model();
        model.bulk_train(text, "[1.0, 2.0, 3.0, 4.0]");
    });
}

TEST(Fuzz, ModelTextsOfEveryAlgorithm) {
    // The training sizes lie between the two series lengths used below: 4 * 3 = 12 for
    // holt-winters and 30 for the others, so 10 observations fall short and 60 are enough.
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
            for (size_t t = 0; t < n; ++t)
                model.update(static_cast<long long>(t),
                             5.0 + std::sin(0.7 * double(t)) + 0.01 * double(t % 5));
            // The undamaged text comes from the model itself, so the fuzzing starts from a
            // document with the fields that this algorithm and state really write.
            fuzz(model.serialize(),
                 [](const std::string &t) { tse::forecasting::Vosterin::deserialize(t); });
        }
    }
}

// Replaces each leaf of a model text in turn by hostile values: the text must either be refused
// with an engine error or give a model that answers and updates without failing otherwise.
TEST(Fuzz, ModelTextLeavesOfEveryAlgorithm) {
    // Unlike the list in the test above, arima runs here with use_full_error_history on.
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
    // Wrong types, plus numbers of the right type but a doubtful range. 10^18 still fits a long
    // long, so it parses as an ordinary integer and only a range check can refuse it.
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
            // flatten maps the JSON pointer of each leaf to its value, and empty arrays and
            // objects appear as null leaves, so they are replaced as well. The result is held in a
            // variable because the loop below iterates over a view of it.
            tse::Json flat = document.flatten();
            for (const auto &leaf : flat.items()) {
                const std::string pointer = leaf.key();
                for (const auto &value : hostile) {
                    // Starts again from the intact document, so each text differs from a valid one
                    // in a single leaf.
                    tse::Json changed = document;
                    changed[tse::Json::json_pointer(pointer)] = value;
                    std::string text = changed.dump();
                    SCOPED_TRACE(kind + " " + pointer + " = " + value.dump());
                    try {
                        auto loaded = tse::forecasting::Vosterin::deserialize(text);
                        // The model has seen ticks 0 to n - 1, so n is the next one and n + 3.5
                        // falls between whole ticks further ahead.
                        for (double tick : {double(n), n + 3.5}) {
                            loaded.forecast_at(tick);
                            loaded.error_at(tick);
                            loaded.bounds_at(tick, 0.9);
                        }
                        loaded.serialize();
                        loaded.to_string();
                        // Updates at the tick after the last one, or at 0 when the model reports
                        // none: kNoTick is a marker and must not be counted on from.
                        loaded.update(
                            loaded.last_time_updated() == tse::forecasting::Vosterin::kNoTick
                                ? 0
                                : loaded.last_time_updated() + 1,
                            1.0);
                    } catch (const EngineException &) {
                    } catch (const std::exception &e) {
                        ADD_FAILURE() << "non-engine exception " << e.what();
                    }
                }
            }
        }
    }
}

TEST(ModelText, RefusesForeignAndNewerDocuments) {
    std::string text = trained_model().serialize();
    struct Case {
        std::string from, to, expected;
    };
    // The search strings rely on compact JSON with no space after the colon, and on the 20
    // observations of trained_model.
    for (const auto &c :
         std::vector<Case>{{"\"tse.vosterin\"", "\"tse.kshape\"", "not a 'tse.vosterin' document"},
                           {"\"version\":1", "\"version\":2", "version 2 is not supported"},
                           {"\"holt-winters\"", "\"no-such-model\"", "not available"},
                           {"\"count\":20", "\"count\":-1", "count=-1 must be between 0"}}) {
        std::string changed = text;
        auto at = changed.find(c.from);
        // Stops the test if the serialized form no longer holds the searched text; replace at npos
        // would throw std::out_of_range.
        ASSERT_NE(at, std::string::npos) << c.from;
        changed.replace(at, c.from.size(), c.to);
        try {
            tse::forecasting::Vosterin::deserialize(changed);
            ADD_FAILURE() << "accepted " << c.to;
        } catch (const EngineException &e) {
            EXPECT_NE(e.message().find(c.expected), std::string::npos) << e.message();
        }
    }
    // Valid JSON that is no model: first not an object at all, then an object without any field.
    EXPECT_THROW(tse::forecasting::Vosterin::deserialize("[1, 2]"), EngineException);
    EXPECT_THROW(tse::forecasting::Vosterin::deserialize("{}"), EngineException);
}

TEST(ModelFile, WritesAtomicallyAndRefusesDamagedFiles) {
    std::string path = ::testing::TempDir() + "tse_model_file.json";
    auto model = trained_model();
    model.save(path);
    auto loaded = tse::forecasting::Vosterin::load(path);
    // Models are compared through their serialized text, which covers whatever state is written to
    // the file.
    EXPECT_EQ(loaded.serialize(), model.serialize());
    {
        // The inner block closes the stream, and so flushes the 40 characters, before load reads
        // the file.
        std::ofstream damaged(path, std::ios::trunc);
        damaged << model.serialize().substr(0, 40);
    }
    EXPECT_THROW(tse::forecasting::Vosterin::load(path), EngineException);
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
    // The process id in the folder name keeps parallel runs of this test apart, which the count of
    // files at the end relies on.
    std::filesystem::create_directories(folder);
    std::string path = (folder / "model.json").string();
    std::vector<tse::forecasting::Vosterin> models;
    std::vector<std::string> texts;
    for (int m = 0; m < 4; ++m) {
        // Two seasons of 50000 need 100000 observations, so the 20000 given here leave the model
        // before its initialisation.
        models.emplace_back(tse::forecasting::Algorithm(
            "holt-winters", {{"samples_per_season", 50000}, {"initial_training_seasons", 2}}));
        std::string ticks = "[", values = "[";
        for (int t = 0; t < 20000; ++t) {
            ticks += (t ? ", " : "") + std::to_string(t);
            // The offset m * 1000 makes the four texts differ. For m = 2 and t = 100 the value is
            // 2003.5, the .5 being appended as text.
            values += (t ? ", " : "") + std::to_string(m * 1000 + t % 97) + ".5";
        }
        models.back().bulk_train(ticks + "]", values + "]");
        texts.push_back(models.back().serialize());
    }
    std::vector<std::thread> savers;
    std::atomic<int> failures{0};
    for (int m = 0; m < 4; ++m) {
        // m is captured by value because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined below.
        savers.emplace_back([&, m] {
            for (int round = 0; round < 20; ++round) {
                // An exception leaving a thread function would end the process through
                // std::terminate, so errors are counted here and checked after the join.
                try {
                    models[m].save(path);
                } catch (const EngineException &) {
                    ++failures;
                }
            }
        });
    }
    for (auto &s : savers) s.join();
    EXPECT_EQ(failures.load(), 0);
    std::string saved = tse::forecasting::Vosterin::load(path).serialize();
    // Any of the four may have been renamed last, so the file has to equal one whole text,
    // whichever it is.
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
    // Default settings give a model whose text differs from that of trained_model, so an
    // overwritten file would show in the last comparison.
    tse::forecasting::Vosterin other(
        tse::forecasting::Algorithm("holt-winters", tse::Json::object()));
    other.save(prefix);
    // The explicit length of 6 keeps the NUL and the five characters after it; without it the
    // literal would end at the NUL and add nothing.
    std::string path = prefix + std::string("\0.json", 6);
    auto model = trained_model();
    // Each lambda has a type of its own, so both are wrapped in std::function to share one list.
    for (auto call : {std::function<void()>([&] { model.save(path); }),
                      std::function<void()>([&] { tse::forecasting::Vosterin::load(path); })}) {
        try {
            call();
            ADD_FAILURE() << "used a path with a NUL";
        } catch (const EngineException &e) {
            EXPECT_EQ(e.kind(), ErrorKind::IllegalArgument);
        }
    }
    EXPECT_EQ(tse::forecasting::Vosterin::load(prefix).serialize(), other.serialize());
    std::remove(prefix.c_str());
}

}  // namespace
