/*
 * Runs echo_text over a table of commands and checks each echo: secret option names in any case or
 * position get "***", while non-`uci` commands, commands without '=' and secret words appearing
 * only in a value stay as given.
 */
#include "command_echo.h"

#include <gtest/gtest.h>

namespace {

TEST(EchoText, HidesTheValuesOfSecretOptionsOnly)
{
    struct Case {
        const char *cmd;
        const char *echoed;
    } cases[] = {
        {"uci set wireless.default_radio0.key='pa ss'\\''word'",
         "uci set wireless.default_radio0.key=***"},
        {"uci set network.wan.password='x'", "uci set network.wan.password=***"},
        {"uci set network.vpn.passwd='x'", "uci set network.vpn.passwd=***"},
        {"uci -q set x.y.NetworkKey1905='x'", "uci -q set x.y.NetworkKey1905=***"},
        {"uci add_list a.b.psk_secret='x'", "uci add_list a.b.psk_secret=***"},
        {"uci set wireless.default_radio0.ssid='key=pass'",
         "uci set wireless.default_radio0.ssid='key=pass'"},
        {"uci set network.wan.proto='pppoe'", "uci set network.wan.proto='pppoe'"},
        {"uci delete network.wan.password", "uci delete network.wan.password"},
        {"uci commit", "uci commit"},
        {"echo key.password=x", "echo key.password=x"},
        {"", ""},
    };
    // Streaming c.cmd names the command of any failing case in the report.
    for (const auto &c : cases)
        EXPECT_EQ(c.echoed, nexcommon::echo_text(c.cmd)) << c.cmd;
}

}  // namespace
