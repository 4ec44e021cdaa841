// The DHCP pages: the clients the LAN's DHCP server has leased an address to,
// and the reservations it applies (a fixed address for a MAC, with a name).
// A reservation is a `host` section of the DHCP configuration with the
// options `name`, `mac` and `ip`, the form the DHCP server reads.
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dhcp_rules.h"
#include "handlers.h"
#include "input_check.h"
#include "page.h"
#include "stream.h"
#include "uci_access.h"

namespace webapid {
namespace {

// The DHCP server's lease file.
constexpr const char *kLeaseFile = "/tmp/dhcp.leases";
// Clients listed at most; a lease line is under 200 bytes, so the part of the
// file read holds them all.
constexpr size_t kMaxClients = 256;
constexpr size_t kLeaseReadMax = 64 * 1024;
// Reservations the page adds at most; sections beyond it (written by other
// tools) are still listed, up to kMaxListed.
constexpr int kMaxReservations = 64;
constexpr int kMaxListed = 256;

struct Reservation {
    std::string section;  // the section's name in the package
    std::string name, mac, ip;
};

struct ContextFree {
    void operator()(uci_context *ctx) const { uci_free_context(ctx); }
};

// The text of option path (a list's items joined by blanks); "" when absent.
std::string option_text(uci_context *ctx, const std::string &path)
{
    std::string buffer(path);
    uci_ptr ptr{};
    if (uci_lookup_ptr(ctx, &ptr, buffer.data(), true) != UCI_OK || !ptr.o) return "";
    if (const char *v = uci_access::option_string(ptr.o)) return v;
    std::string joined;
    uci_access::for_each_item(ptr.o, [&](const char *item, size_t i) {
        if (i) joined += ' ';
        joined += item;
    });
    return joined;
}

// The host sections of the DHCP configuration in order, staged changes
// included; nullopt when the configuration cannot be read.
std::optional<std::vector<Reservation>> load_reservations()
{
    std::unique_ptr<uci_context, ContextFree> ctx(uci_alloc_context());
    if (!ctx) return std::nullopt;
    std::vector<Reservation> list;
    for (int i = 0; i < kMaxListed; ++i) {
        std::string path = "dhcp.@host[" + std::to_string(i) + "]";
        uci_ptr ptr{};
        if (uci_lookup_ptr(ctx.get(), &ptr, path.data(), true) != UCI_OK) return std::nullopt;
        if (!ptr.s || !ptr.section) break;
        Reservation r;
        r.section = ptr.section;
        const std::string prefix = "dhcp." + r.section + ".";
        r.name = option_text(ctx.get(), prefix + "name");
        r.mac = option_text(ctx.get(), prefix + "mac");
        r.ip = option_text(ctx.get(), prefix + "ip");
        list.push_back(std::move(r));
    }
    return list;
}

// Whether the reservation is for mac (a section may name several, by blanks).
bool names_mac(const Reservation &r, const char *mac)
{
    size_t i = 0;
    while (i < r.mac.size()) {
        const size_t end = r.mac.find(' ', i);
        const std::string word = r.mac.substr(i, end == std::string::npos ? end : end - i);
        if (strcasecmp(word.c_str(), mac) == 0) return true;
        if (end == std::string::npos) break;
        i = end + 1;
    }
    return false;
}

// The lease file as far as kLeaseReadMax; a line cut by that limit is left
// out. "" when there is no file (no client has asked yet).
std::string read_leases()
{
    base::UniqueFile f = base::open_file(kLeaseFile, "r");
    if (!f) return "";
    std::string text(kLeaseReadMax, '\0');
    text.resize(fread(text.data(), 1, text.size(), f.get()));
    if (text.size() == kLeaseReadMax) text.resize(text.rfind('\n') + 1);
    return text;
}

// The LAN subnet as stored.
std::optional<dhcp::Subnet> lan_subnet()
{
    return dhcp::subnet_of(nvram_value("lanIpAddr", 32).c_str(),
                           nvram_value("lanNetMask", 32).c_str());
}

int add_reservation(const std::vector<Reservation> &list, const Request &req)
{
    const char *name = req.param("name");
    const char *mac = req.param("mac");
    const char *ip = req.param("ip");
    const std::optional<dhcp::Subnet> lan = lan_subnet();
    if (!dhcp::valid_host_name(name) || check_mac(mac) != 0 || !lan ||
        !dhcp::reservable(*lan, ip) || list.size() >= static_cast<size_t>(kMaxReservations))
        return kResultBadParam;
    // One device, one address, one name: the server would otherwise hand out or
    // answer for the same thing twice.
    for (const Reservation &r : list)
        if (names_mac(r, mac) || r.ip == ip || strcasecmp(r.name.c_str(), name) == 0)
            return kResultBadParam;
    run_uci_add("dhcp", "host");
    run_uci_set("dhcp.@host[-1].name", name);
    run_uci_set("dhcp.@host[-1].mac", mac);
    run_uci_set("dhcp.@host[-1].ip", ip);
    return kResultOk;
}

int delete_reservation(const std::vector<Reservation> &list, const Request &req)
{
    const char *mac = req.param("mac");
    if (check_mac(mac) != 0) return kResultBadParam;
    for (const Reservation &r : list) {
        if (!names_mac(r, mac)) continue;
        run_uci_delete(("dhcp." + r.section).c_str());
        return kResultOk;
    }
    return kResultBadParam;
}

}  // namespace

int dhcp_clients(Request &, json_object *reply)
{
    const std::vector<dhcp::Lease> leases =
        dhcp::parse_leases(read_leases(), time(nullptr), kMaxClients);
    const std::vector<Reservation> reserved =
        load_reservations().value_or(std::vector<Reservation>{});
    json_object *array = json_object_new_array();
    for (const dhcp::Lease &lease : leases) {
        json_object *obj = json_object_new_object();
        reply_str(obj, "name", lease.name.c_str());
        reply_str(obj, "mac", lease.mac.c_str());
        reply_str(obj, "ip", lease.ip.c_str());
        reply_int(obj, "remaining", static_cast<int>(std::min(lease.remaining, 0x7FFFFFFFL)));
        bool fixed = false;
        for (const Reservation &r : reserved)
            fixed = fixed || (names_mac(r, lease.mac.c_str()) && r.ip == lease.ip);
        reply_int(obj, "reserved", fixed ? 1 : 0);
        json_object_array_add(array, obj);
    }
    reply_int(reply, "num", static_cast<int>(leases.size()));
    reply_add(reply, "list", array);
    return kResultOk;
}

int dhcp_reservation_list(Request &, json_object *reply)
{
    const std::optional<std::vector<Reservation>> list = load_reservations();
    if (!list) return kResultRefused;
    json_object *array = json_object_new_array();
    int index = 0;
    for (const Reservation &r : *list) {
        json_object *obj = json_object_new_object();
        reply_int(obj, "index", ++index);
        reply_str(obj, "name", r.name.c_str());
        reply_str(obj, "mac", r.mac.c_str());
        reply_str(obj, "ip", r.ip.c_str());
        json_object_array_add(array, obj);
    }
    reply_int(reply, "num", index);
    reply_add(reply, "list", array);
    return kResultOk;
}

int dhcp_reservation_conf(Request &req, json_object *)
{
    if (req.function() == 0) return kResultBadParam;
    const char *act = req.param("act");
    if (!act) return kResultBadParam;
    const std::optional<std::vector<Reservation>> list = load_reservations();
    if (!list) return kResultRefused;
    int result = kResultBadParam;
    if (strcmp(act, "add") == 0)
        result = add_reservation(*list, req);
    else if (strcmp(act, "del") == 0)
        result = delete_reservation(*list, req);
    if (result != kResultOk) return result;
    if (int r = commit_config()) return r;
    send_action(base::SystemAction::kDhcpChange);
    return kResultOk;
}

}  // namespace webapid
