/*
 * Tests how wpa_cli output is parsed into an SSID, a key_mgmt value and a PSK, how key_mgmt maps
 * to a uci encryption word, and the exact uci command list that turns the device into a WISP
 * extender of the current uplink.
 */
#include "pairing.h"

#include <gtest/gtest.h>

namespace wpsextend {
namespace {

TEST(Pairing, ParsesWpaCliOutput)
{
    // error is 0 on success, 1 when wpa_cli answered FAIL, and 2 when the opening quote has no
    // closing one.
    struct {
        std::string out;
        std::string ssid;
        int error;
    } ssids[] = {
        {"\"HomeNet\"\n", "HomeNet", 0},
        {"\"Bob's \"net\"\"\n", "Bob's \"net\"", 0},
        {"\"\"\n", "", 0},
        {"FAIL\n", "", 1},
        {"\"unterminated\n", "", 2},
    };
    // Only the outermost quotes are stripped, so quotes inside an SSID survive.
    for (const auto &c : ssids) {
        SsidResult r = parse_ssid(c.out);
        EXPECT_EQ(r.ssid, c.ssid) << c.out;
        EXPECT_EQ(r.error, c.error) << c.out;
    }

    EXPECT_EQ(parse_key_mgmt("bssid=00:11:22:33:44:55\nkey_mgmt=WPA2-PSK\nwpa_state=COMPLETED\n"),
              "WPA2-PSK");
    // With several key_mgmt lines, the first one wins.
    EXPECT_EQ(parse_key_mgmt("key_mgmt=NONE\nkey_mgmt=WPA-PSK\n"), "NONE");
    EXPECT_EQ(parse_key_mgmt("wpa_state=SCANNING\n"), std::nullopt);

    EXPECT_EQ(parse_psk("\"pass phrase\"\n"), "pass phrase");
    EXPECT_EQ(parse_psk("0123abcd\n"), "0123abcd");  // a raw key is printed bare
}

TEST(Pairing, EncryptionWord)
{
    // Only an exact WPA2-PSK gives psk2 and NONE gives none; mixed, empty and EAP values all fall
    // back to psk.
    struct {
        const char *key_mgmt;
        const char *enc;
    } cases[] = {
        {"WPA2-PSK", "psk2"}, {"WPA-PSK", "psk"}, {"WPA-PSK WPA2-PSK", "psk"},
        {"NONE", "none"},     {"", "psk"},        {"WPA-EAP", "psk"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(encryption_for(c.key_mgmt), c.enc) << c.key_mgmt;
}

TEST(Pairing, SecuredUplinkCommands)
{
    // Each single quote in a value becomes '\'' inside single quotes, so $(reboot) and ; reach uci
    // as literal text; the extender SSID is the uplink SSID plus -EXT.
    const std::vector<std::string> expected = {
        "uci set network.wan.disabled=1",
        "uci set wireless.@wifi-iface[1].disabled=0",
        "uci set system.@system[0].isconfig=1",
        "uci set dhcp.lan.ignore=0",
        "uci set dhcp.lan.enabled=1",
        "uci set dhcp.lan.ra=server",
        "uci set wireless.default_wisp_radio0.network=wwan",
        "uci set wireless.default_wisp_radio0.wds=0",
        "uci set wireless.radio0.htmode=HT40",
        "uci set wireless.default_wisp_radio0.ssid='Bob'\\''s $(reboot)'",
        "uci set wireless.default_wisp_radio0.encryption=psk2",
        "uci set wireless.default_wisp_radio0.key='p\"w;d'",
        "uci set wireless.default_radio0.encryption=psk2",
        "uci set wireless.default_radio0.key='p\"w;d'",
        "uci set wireless.default_radio0.ssid='Bob'\\''s $(reboot)-EXT'",
        "uci set system.@system[0].isconfig=1",
        "uci set system.@system[0].workmode=wisp",
        "uci set network.wwan=interface",
        "uci set network.wwan.proto=dhcp",
        "uci commit",
    };
    EXPECT_EQ(wisp_commands("Bob's $(reboot)", "WPA2-PSK", "p\"w;d"), expected);
}

TEST(Pairing, OpenUplinkHasNoKey)
{
    auto c = wisp_commands("Open", "NONE", "ignored");
    // An open uplink drops both key commands, so 20 commands become 18 and the extender SSID moves
    // from index 14 to 12.
    ASSERT_EQ(c.size(), 18u);
    EXPECT_EQ(c[10], "uci set wireless.default_wisp_radio0.encryption=none");
    EXPECT_EQ(c[11], "uci set wireless.default_radio0.encryption=none");
    EXPECT_EQ(c[12], "uci set wireless.default_radio0.ssid='Open-EXT'");
}

}  // namespace
}  // namespace wpsextend
