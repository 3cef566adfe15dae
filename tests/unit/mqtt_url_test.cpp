// The broker URL torvctl's --mqtt takes, and the topics it gives: each form read right, each mistake
// refused with its reason.

#include <gtest/gtest.h>

#include "monitor/mqtt_publisher.h"

namespace torv {
namespace {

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
