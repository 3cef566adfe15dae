// The monitor's core without a line: replies and trailers as a script hands them over, the result CSV
// byte for byte and read back, the count and its wrap at 21000, the time stamp in a fixed time zone, the
// margin trend on streams made here (a stable print with smudges, a fade), and the broker URL torvctl's
// --mqtt takes with the topics it gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "monitor/judgement_tally.h"
#include "monitor/margin_trend.h"
#include "monitor/mqtt_publisher.h"
#include "monitor/result_csv.h"
#include "monitor/result_csv_reader.h"
#include "monitor/result_monitor.h"
#include "resources/strings.h"
#include "tests/support/scripted_line.h"
#include "tests/support/temp_dir.h"
#include "tests/support/time_zone.h"

namespace torv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::ReadFileBytes;
using test::ScopedTimeZone;
using test::WriteFileBytes;
using TimePoint = std::chrono::system_clock::time_point;

TimePoint UtcMoment(int year, int month, int day, int hour, int minute, int second, int millis) {
    using namespace std::chrono;
    const sys_days date = std::chrono::year(year) / month / day;
    return date + hours(hour) + minutes(minute) + seconds(second) + milliseconds(millis);
}

// The trailer of characters given as (numerical difference, alphabetic difference, numerical,
// alphabetic), with its checksum.
Bytes Trailer(const std::vector<std::array<std::uint8_t, 4>>& characters) {
    Bytes bytes;
    std::uint8_t sum = 0;
    for (const auto& c : characters) {
        for (std::uint8_t b : c) {
            bytes.push_back(b);
            sum = static_cast<std::uint8_t>(sum + b);
        }
    }
    bytes.push_back(static_cast<std::uint8_t>(0xFF - sum));
    return bytes;
}

const Bytes kWorkedTrailer = Trailer({{9, 3, '4', 'A'}, {2, 6, '1', 'I'}, {7, 5, '8', 'B'}});
const TimePoint kWorkedMoment = UtcMoment(2026, 12, 5, 22, 11, 46, 123);

// A monitor on a scripted line whose sensor answers the poll with the given reply and trailer, logging to
// result.csv in a fresh folder.
struct MonitorOnFile {
    explicit MonitorOnFile(TimePoint moment = kWorkedMoment) : monitor(state, [moment] { return moment; }) {
        state.ComPortNumber = 7;
        EXPECT_EQ(monitor.openLink(), 0);
        EXPECT_TRUE(monitor.createCsv(folder.file("result")));
        line.calls.clear();
    }
    PollResult take(std::uint8_t count, std::uint8_t status, const Bytes& trailer) {
        line.answer = [=](std::span<const std::uint8_t>) {
            Bytes reply = test::AckReply(Bytes{count, status});
            reply.insert(reply.end(), trailer.begin(), trailer.end());
            return reply;
        };
        return monitor.poll(judgement);
    }
    std::string csv() const { return ReadFileBytes(folder.file("result.csv")); }

    test::TempDir folder;
    test::ScriptedLine line;
    OperationState state;
    ResultMonitor monitor;
    Judgement judgement;
};

TEST(ResultTimeStamp, IsTheLocalCtimeTextsDateAndTimeWithMilliseconds) {
    const struct {
        const char* zone;
        TimePoint moment;
        const char* expected;
    } cases[] = {
        {"UTC0", kWorkedMoment, "Dec 05 2026 22:11:46.123"},
        {"JST-9", kWorkedMoment, "Dec 06 2026 07:11:46.123"},
        {"UTC0", UtcMoment(2000, 1, 1, 0, 0, 0, 7), "Jan 01 2000 00:00:00.007"},
        {"EST5", UtcMoment(2000, 1, 1, 0, 0, 0, 999), "Dec 31 1999 19:00:00.999"},
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(ResultTimeStamp(c.moment), c.expected) << c.zone;
    }
}

// On the line: a look for bytes already waiting, one `Y` frame, the reply read as ACK then the rest, and
// a trailer of 4n + 1 bytes read only for a new judgement with characters; the CSV byte for byte. j = 0 is
// nothing new whatever n says; j = 3 is "--" and logged like OK and NG; n = 0 with j > 0 logs the judgement
// with empty lists. Differences are signed bytes (0x80..0xFF negative) in the comparison and in the file;
// equal differences choose the alphabetic character; bit 7 of a character byte is not part of it.
TEST(ResultMonitor, TrailerRulesAndTheCsvByteForByte) {
    const std::vector<std::string> noTrailer{"read 268 at once", "write 59 00 00 A6", "read 1", "read 3"};
    const auto withTrailer = [&noTrailer](const char* read) {
        std::vector<std::string> calls = noTrailer;
        calls.push_back(read);
        return calls;
    };
    const std::string stamp = ",Dec 05 2026 22:11:46.123\r\n";
    const std::string empty = " , ,\r\n , ,\r\n";
    const std::string silent = "No communication response.";
    const std::string badSum = "Error in checking sum of communication.";
    const Bytes cut(kWorkedTrailer.begin(), kWorkedTrailer.end() - 1);
    using enum PollResult;
    const struct {
        const char* name;
        std::uint8_t count;
        std::uint8_t status;
        Bytes trailer;
        PollResult result;
        std::string error;
        std::string csv;
        std::vector<std::string> calls;
    } cases[] = {
        {"worked example", 3, 0xFC | kJudgedOk, kWorkedTrailer, kJudged, "",
         "OK,3" + stamp + "A,1,B, ,4,1,8, ,A,I,B,\r\n3,2,5, ,9,2,7, ,3,6,5,\r\n", withTrailer("read 13")},
        {"signed differences", 5, kJudgedNg,
         Trailer({{0xF0, 0x05, '7', 'T'},
                  {0x05, 0xF0, '7', 'T'},
                  {0x80, 0x7F, '0', 'O'},
                  {0x10, 0x10, '5', 'S'},
                  {0xFF, 0xFF, 0x80 | '8', 0x80 | 'B'}}),
         kJudged, "",
         "NG,5" + stamp + "7,T,0,S,B, ,7,7,0,5,8, ,T,T,O,S,B,\r\n" +
             "-16,-16,-128,16,-1, ,-16,5,-128,16,-1, ,5,-16,127,16,-1,\r\n",
         withTrailer("read 21")},
        {"j=0 with n", 5, 0xFC, {}, kNothingNew, "", "", noTrailer},
        {"j=0, n=0", 0, 0, {}, kNothingNew, "", "", noTrailer},
        {"j=3 with n", 1, kJudgedOther, Trailer({{1, 2, '3', 'B'}}), kJudged, "",
         "--,1" + stamp + "3, ,3, ,B,\r\n1, ,1, ,2,\r\n", withTrailer("read 5")},
        {"n=0, j=2", 0, kJudgedNg, {}, kJudged, "", "NG,0" + stamp + empty, noTrailer},
        {"n=0, j=3", 0, kJudgedOther, {}, kJudged, "", "--,0" + stamp + empty, noTrailer},
        {"no trailer", 3, kJudgedOk, {}, kFailed, silent, "", withTrailer("read 13")},
        {"bad sum", 1, kJudgedOk, {1, 2, '3', 'B', 0x00}, kFailed, badSum, "", withTrailer("read 5")},
        {"trailer cut short", 3, kJudgedOk, cut, kFailed, badSum, "", withTrailer("read 13")},
        {"line feed character", 1, kJudgedOk, Trailer({{1, 2, '\n', 0x80 | '\n'}}), kJudged, "",
         "OK,1" + stamp + "\r\n, ,\r\n, ,\r\n,\r\n1, ,1, ,2,\r\n", withTrailer("read 5")},
    };
    ScopedTimeZone zone("UTC0");
    for (const auto& c : cases) {
        MonitorOnFile run;
        EXPECT_EQ(run.take(c.count, c.status, c.trailer), c.result) << c.name;
        EXPECT_EQ(run.state.LastErrorText, c.error) << c.name;
        EXPECT_EQ(run.csv(), c.csv) << c.name;
        EXPECT_EQ(run.line.calls, c.calls) << c.name;
    }
}

// The judgement shows its characters; a sensor may announce up to 255 of them, and the whole trailer is
// taken without overrunning anything.
TEST(ResultMonitor, JudgementShowsItsCharactersUpToTheLargestTrailer) {
    MonitorOnFile run;
    ASSERT_EQ(run.take(3, kJudgedOk, kWorkedTrailer), PollResult::kJudged);
    EXPECT_EQ(run.judgement.text(), "OK");
    EXPECT_EQ(run.judgement.bestCharacters(), "A1B");
    EXPECT_EQ(run.judgement.numericalCharacters(), "418");
    EXPECT_EQ(run.judgement.alphabeticCharacters(), "AIB");
    ASSERT_EQ(
        run.take(255, kJudgedNg, Trailer(std::vector(255, std::array<std::uint8_t, 4>{1, 1, 'Z', 'Z'}))),
        PollResult::kJudged);
    EXPECT_EQ(run.judgement.text(), "NG");
    EXPECT_EQ(run.judgement.bestCharacters(), std::string(255, 'Z'));
}

// A new run moves an earlier log aside under the first free NAME-nnnn.csv. The count shows 20999 after
// the 20999th judgement and 0 after the 21000th; the full CSV is moved aside the same way (the earlier
// ones stay as they were) and NAME.csv starts again empty.
TEST(ResultMonitor, CountWrapsAt21000AndTheFullCsvIsMovedAside) {
    MonitorOnFile run;
    WriteFileBytes(run.folder.file("result-0001.csv"), "an earlier log\r\n");
    WriteFileBytes(run.folder.file("result.csv"), "the last run\r\n");
    ASSERT_TRUE(run.monitor.createCsv(run.folder.file("result")));
    EXPECT_EQ(ReadFileBytes(run.folder.file("result-0002.csv")), "the last run\r\n");
    const Bytes trailer = Trailer({{1, 2, '3', 'B'}});
    std::string expectedAside;
    for (int judged = 1; judged <= kJudgementCountWrap; ++judged) {
        ASSERT_EQ(run.take(1, kJudgedOk, trailer), PollResult::kJudged);
        ASSERT_TRUE(run.monitor.countJudgement());
        if (judged == kJudgementCountWrap - 1) {
            EXPECT_EQ(run.monitor.count(), kJudgementCountWrap - 1);
            expectedAside = run.csv();
        }
    }
    EXPECT_EQ(run.monitor.count(), 0);
    EXPECT_EQ(run.csv(), "");
    const std::string aside = ReadFileBytes(run.folder.file("result-0003.csv"));
    EXPECT_EQ(aside.size(), expectedAside.size() / (kJudgementCountWrap - 1) * kJudgementCountWrap);
    EXPECT_EQ(aside.compare(0, expectedAside.size(), expectedAside), 0);
    EXPECT_EQ(ReadFileBytes(run.folder.file("result-0001.csv")), "an earlier log\r\n");
    ASSERT_EQ(run.take(1, kJudgedNg, trailer), PollResult::kJudged);
    EXPECT_EQ(run.csv().substr(0, 5), "NG,1,");
}

// Without a CSV the count still wraps; a CSV that cannot be made again at the wrap fails with 136.
TEST(ResultMonitor, WrapFailsWith136WhenTheCsvCannotBeMadeAgain) {
    OperationState state;
    ResultMonitor withoutCsv(state);
    for (int i = 0; i < kJudgementCountWrap; ++i) {
        ASSERT_TRUE(withoutCsv.countJudgement());
    }
    EXPECT_EQ(withoutCsv.count(), 0);

#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps a folder whose file is open; the failure is made by removing it";
#endif
    test::TempDir folder;
    const fs::path gone = folder.path() / "gone";
    fs::create_directory(gone);
    ResultMonitor monitor(state);
    ASSERT_TRUE(monitor.createCsv((gone / "result").string()));
    fs::remove_all(gone);
    for (int i = 1; i < kJudgementCountWrap; ++i) {
        ASSERT_TRUE(monitor.countJudgement());
    }
    EXPECT_FALSE(monitor.countJudgement());
    EXPECT_EQ(state.LastErrorText, Text(StringId::kCreateFileFailed));
    EXPECT_FALSE(monitor.csv().isOpen());
}

// The counts, the yield of the judged ones ("--" left out) and the NG rate of the run so far.
TEST(JudgementTally, CountsYieldAndRate) {
    const auto judged = [](int code, std::vector<int> differences = {}) {
        Judgement judgement;
        judgement.code = code;
        for (int difference : differences) {
            judgement.characters.push_back({'1', 'I', difference, difference + 50});
        }
        return judgement;
    };
    JudgementTally tally;
    EXPECT_DOUBLE_EQ(tally.yieldPercent(), 100.0);
    for (int code : {kJudgedOk, kJudgedOk, kJudgedNg, kJudgedOk, kJudgedOther}) {
        tally.add(judged(code));
    }
    EXPECT_EQ(tally.ok, 3);
    EXPECT_EQ(tally.ng, 1);
    EXPECT_EQ(tally.none, 1);
    EXPECT_DOUBLE_EQ(tally.yieldPercent(), 75.0);
    EXPECT_DOUBLE_EQ(tally.ngPerHour(1800.0), 2.0);
    EXPECT_DOUBLE_EQ(tally.ngPerHour(0.5), 0.0);
    EXPECT_EQ(WorstDifference(judged(kJudgedNg, {4, 31, 7})), 31);
    EXPECT_EQ(WorstDifference(judged(kJudgedNg)), 0);
}

// A reproducible stream: every character's best difference is drawn 0..20; `extra(k, position)` adds
// to it and may mark the judgement NG.
class PrintStream {
  public:
    explicit PrintStream(std::string text) : m_text(std::move(text)) {}

    template <typename Extra>
    Judgement next(long long k, Extra extra) {
        Judgement judgement{kJudgedOk, {}};
        for (std::size_t i = 0; i < m_text.size(); ++i) {
            const int good = draw(21) + extra(k, static_cast<int>(i) + 1, judgement.code);
            judgement.characters.push_back(JudgedCharacter{'8', m_text[i], std::min(127, good + 30), good});
        }
        return judgement;
    }

  private:
    int draw(int span) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((m_state >> 33) % static_cast<unsigned>(span));
    }

    std::string m_text;
    std::uint64_t m_state = 7;
};

TEST(MarginTrend, StablePrintWithSmudgesRaisesNoAlarmAndAFadeIsCaughtEarly) {
    constexpr long long kFadeStart = 2000;
    constexpr long long kFadeLength = 3000;
    struct Case {
        const char* name;
        bool fade;
        long long judgements;
    };
    for (const Case& c : {Case{"stable", false, 200000}, Case{"fade", true, kFadeStart + kFadeLength}}) {
        SCOPED_TRACE(c.name);
        PrintStream stream("AB12C");
        MarginTrend trend;
        for (long long k = 1; k <= c.judgements; ++k) {
            const Judgement judgement = stream.next(k, [&](long long n, int position, int& code) {
                if (n % 2500 == 0 && position == 1 + static_cast<int>(n / 2500 % 5)) {
                    code = kJudgedNg;  // a smudge: one bad print now and then, at changing places
                    return 110;
                }
                const double progress = std::clamp(double(n - kFadeStart) / kFadeLength, 0.0, 1.0);
                return c.fade && position == 4 ? static_cast<int>(std::lround(progress * 50)) : 0;
            });
            trend.add(judgement, "t" + std::to_string(k));
        }
        ASSERT_EQ(trend.judgements(), c.judgements);
        if (!c.fade) {
            EXPECT_TRUE(trend.alarms().empty()) << AlarmText(trend.alarms().front());
            // The smudges in the baseline were left out of the normal spread (0..20 has sigma 6.06).
            EXPECT_NEAR(trend.positions()[0].sigma(), 6.06, 0.5);
            continue;
        }
        ASSERT_FALSE(trend.alarms().empty());
        const TrendAlarm& first = trend.alarms().front();
        EXPECT_EQ(first.position, 4);
        EXPECT_EQ(first.character, '2');
        EXPECT_EQ(first.time, "t" + std::to_string(first.judgement));
        EXPECT_LT(first.judgement, kFadeStart + kFadeLength / 2);
        EXPECT_GT(first.level, first.baseline);
        // One excursion, one alarm: the position stays in alarm while the print stays faded.
        EXPECT_EQ(std::count_if(trend.alarms().begin(), trend.alarms().end(),
                                [](const TrendAlarm& a) { return a.position == 4; }),
                  1);
        EXPECT_NE(AlarmText(first).find("Position 4 ('2'): "), std::string::npos) << AlarmText(first);
    }
}

TEST(MarginTrend, NoJudgementCountsButMeasuresNothing) {
    MarginTrend trend(kShortestTrendBaseline);
    const Judgement none{kJudgedOther, {JudgedCharacter{'1', 'I', 90, 90}}};
    const Judgement ok{kJudgedOk, {JudgedCharacter{'1', 'I', 5, 40}}};
    for (int k = 0; k < kShortestTrendBaseline; ++k) {
        trend.add(ok, "");
        trend.add(none, "");
    }
    ASSERT_EQ(trend.positions().size(), 1U);
    EXPECT_EQ(trend.judgements(), 2 * kShortestTrendBaseline);
    EXPECT_EQ(trend.positions()[0].readings(), kShortestTrendBaseline);
    EXPECT_TRUE(trend.positions()[0].learned());
    EXPECT_DOUBLE_EQ(trend.positions()[0].baseline(), 5.0);
    EXPECT_DOUBLE_EQ(trend.positions()[0].sigma(), 1.0);  // a constant print still has some spread
}

Judgement Judged(int code, std::vector<JudgedCharacter> characters) {
    return Judgement{code, std::move(characters)};
}

TEST(ResultCsvReader, ReadsBackWhatTheMonitorWrote) {
    const std::vector<Judgement> logged = {
        Judged(kJudgedOk, {{'1', 'I', 3, 40}, {'0', 'O', 50, 2}, {'8', ',', 9, 9}}),
        Judged(kJudgedOther, {}),
        Judged(kJudgedNg, {{'\n', ' ', -5, 120}, {'5', 'S', 127, -128}}),
    };
    std::string text;
    for (std::size_t i = 0; i < logged.size(); ++i) {
        text += ResultCsvLines(logged[i], "Dec 05 2026 22:11:4" + std::to_string(i) + ".123");
    }
    std::vector<Judgement> read;
    std::vector<std::string> times;
    std::vector<UnreadRecord> unread;
    ReadResultCsvText(
        text, "run.csv",
        [&](const Judgement& j, std::string_view time) {
            read.push_back(j);
            times.emplace_back(time);
        },
        unread);
    EXPECT_TRUE(unread.empty()) << unread.front().text();
    ASSERT_EQ(read.size(), logged.size());
    for (std::size_t i = 0; i < logged.size(); ++i) {
        EXPECT_EQ(read[i].code, logged[i].code);
        EXPECT_EQ(ResultCsvLines(read[i], times[i]), ResultCsvLines(logged[i], times[i]));
    }
    EXPECT_EQ(times[2], "Dec 05 2026 22:11:42.123");
}

TEST(ResultCsvReader, NamesTheLineOfARecordItCannotReadAndGoesOn) {
    const std::string good =
        ResultCsvLines(Judged(kJudgedOk, {{'1', 'I', 3, 40}}), "Dec 05 2026 22:11:46.123");
    struct Case {
        const char* name;
        std::string bad;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"unknown judgement", "OX,1,t\r\n1,1,I,\r\n3,3,40,\r\n", 4, "not the start of a judgement"},
        {"count out of range", "OK,256,t\r\n", 4, "the number of characters is not 0 to 255"},
        {"fewer characters than counted", "OK,2,t\r\n1, ,1, ,I,\r\n3, ,3, ,40,\r\n", 5,
         "the character line does not hold the 2 characters announced"},
        {"a difference that is no number", "OK,1,t\r\n1, ,1, ,I,\r\nx, ,3, ,40,\r\n", 6,
         "the difference line does not hold the 1 numbers (-128 to 127) announced"},
        {"a difference beyond a byte", "OK,1,t\r\n1, ,1, ,I,\r\n3, ,3, ,400,\r\n", 6,
         "the difference line does not hold the 1 numbers (-128 to 127) announced"},
        {"best not the better one", "OK,1,t\r\nI, ,1, ,I,\r\n3, ,3, ,40,\r\n", 6,
         "the best characters do not match their differences"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int judgements = 0;
        std::vector<UnreadRecord> unread;
        ReadResultCsvText(
            good + c.bad + good, "run.csv", [&](const Judgement&, std::string_view) { ++judgements; },
            unread);
        EXPECT_EQ(judgements, 2);
        ASSERT_EQ(unread.size(), 1U);
        EXPECT_EQ(unread[0].line, c.line);
        EXPECT_EQ(unread[0].text().rfind("run.csv:" + std::to_string(c.line) + ": " + c.reason, 0), 0U)
            << unread[0].text();
    }
    // A log cut short by a power cut: every whole record before the cut is read.
    int judgements = 0;
    std::vector<UnreadRecord> unread;
    ReadResultCsvText(
        good + good.substr(0, good.size() - 4), "run.csv",
        [&](const Judgement&, std::string_view) { ++judgements; }, unread);
    EXPECT_EQ(judgements, 1);
    ASSERT_EQ(unread.size(), 1U);
    EXPECT_EQ(unread[0].text(), "run.csv:6: the record ends early");
}

TEST(ResultCsvReader, LogsChosenTogetherAreReadInTheOrderWritten) {
    EXPECT_EQ(InLoggedOrder({"b/run.csv", "b/run-0002.csv", "a.csv", "b/run-0001.csv", "b/run-10000.csv"}),
              (std::vector<std::string>{"a.csv", "b/run-0001.csv", "b/run-0002.csv", "b/run-10000.csv",
                                        "b/run.csv"}));
}

TEST(MqttUrl, ReadsEachFormAndRefusesEachMistake) {
    struct Case {
        const char* text;
        bool tls;
        const char* host;  // nullptr: refused, and `prefixOrWhy` is part of the reason
        int port;
        const char* prefixOrWhy;
    };
    const Case cases[] = {
        {"mqtt://broker.plant/factory/line3", false, "broker.plant", 1883, "factory/line3"},
        {"mqtts://broker.plant:9883/factory/", true, "broker.plant", 9883, "factory"},
        {"MQTTS://10.0.0.5", true, "10.0.0.5", 8883, ""},
        {"mqtt://[fd00::7]:1884/plant", false, "fd00::7", 1884, "plant"},
        {"mqtt://broker:1/", false, "broker", 1, ""},
        {"http://broker/plant", false, nullptr, 0, "give mqtt://"},
        {"mqtt:///plant", false, nullptr, 0, "no host"},
        {"mqtt://broker:0/plant", false, nullptr, 0, "1..65535"},
        {"mqtt://broker:65536/plant", false, nullptr, 0, "1..65535"},
        {"mqtt://broker:/plant", false, nullptr, 0, "1..65535"},
        {"mqtt://broker:18x3/plant", false, nullptr, 0, "1..65535"},
        {"mqtt://[fd00::7/plant", false, nullptr, 0, "no closing"},
        {"mqtt://user:secret@broker/plant", false, nullptr, 0, "TORV_MQTT_PASSWORD"},
        {"mqtt://broker/plant/+/x", false, nullptr, 0, "'+'"},
        {"mqtt://broker/plant/#", false, nullptr, 0, "'#'"},
        {"mqtt://broker/plant//line3", false, nullptr, 0, "is empty"},
        {"mqtt://broker/$SYS", false, nullptr, 0, "'$'"},
    };
    for (const Case& c : cases) {
        std::string why;
        const std::optional<MqttUrl> url = ParseMqttUrl(c.text, why);
        if (c.host == nullptr) {
            EXPECT_FALSE(url) << c.text;
            EXPECT_NE(why.find(c.prefixOrWhy), std::string::npos) << c.text << ": " << why;
            continue;
        }
        ASSERT_TRUE(url) << c.text << ": " << why;
        EXPECT_EQ(url->tls, c.tls) << c.text;
        EXPECT_EQ(url->host, c.host) << c.text;
        EXPECT_EQ(url->port, c.port) << c.text;
        EXPECT_EQ(url->prefix, c.prefixOrWhy) << c.text;
    }
}

TEST(MqttUrl, TopicsAreThePrefixTheSensorAndTheKind) {
    std::string why;
    EXPECT_EQ(MqttTopic(*ParseMqttUrl("mqtt://b/factory/line3", why), "filler-1", "judgement"),
              "factory/line3/filler-1/judgement");
    EXPECT_EQ(MqttTopic(*ParseMqttUrl("mqtt://b", why), "COM3", "status"), "COM3/status");
    for (const char* bad : {"", "a/b", "a+", "#", "$x", "tab\there"}) {
        EXPECT_NE(MqttLevelProblem(bad), "") << bad;
    }
    EXPECT_EQ(MqttLevelProblem("ttyUSB0:line-3.a_b"), "");
}

}  // namespace
}  // namespace torv
