#include "option_index.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace uci {

namespace {

// Up to 8 bytes of s from offset at, as a number.
std::uint64_t bytes_at(std::string_view s, size_t at)
{
    std::uint64_t v = 0;
    std::memcpy(&v, s.data() + at, std::min<size_t>(8, s.size() - at));
    return v;
}

}  // namespace

size_t OptionIndex::hash(const uci_section &sec, std::string_view name)
{
    // Names of a section tend to share a prefix ("wan_...") or a suffix
    // ("..._ipaddr"), rarely both: the first and the last 8 bytes, the
    // length and the section tell them apart in a fixed number of steps.
    // (Equal hashes only cost a comparison more.)
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(&sec) ^ name.size();
    h = (h ^ bytes_at(name, 0)) * 0x9e3779b97f4a7c15ull;
    h = (h ^ bytes_at(name, name.size() > 8 ? name.size() - 8 : 0)) * 0x9e3779b97f4a7c15ull;
    // A product's low bits see only the low input bytes; fold the high ones
    // down, as the index uses the low bits.
    h ^= h >> 32;
    h *= 0xff51afd7ed558ccdull;
    return static_cast<size_t>(h ^ (h >> 32));
}

uci_option *OptionIndex::find(uci_section &sec, std::string_view name) const
{
    if (sec.options.size() <= kLinear) return find_option(sec, name);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash(sec, name) & mask;; i = (i + 1) & mask) {
        uci_option *o = slots_[i];
        if (!o) return nullptr;
        if (o->section == &sec && same_name(o->name, name)) return o;
    }
}

void OptionIndex::added(uci_option &opt)
{
    const size_t n = opt.section->options.size();
    if (n <= kLinear) return;
    if (n > kLinear + 1) {
        insert(opt);
        return;
    }
    // The section just outgrew searching: index all of it.
    add_section(*opt.section);
}

void OptionIndex::add_section(uci_section &sec)
{
    if (sec.options.size() <= kLinear) return;
    for (auto &o : sec.options)
        insert(o);
}

void OptionIndex::insert(uci_option &opt)
{
    // At most half full, so probes stay short and always end at a gap.
    if (2 * (used_ + 1) > slots_.size()) rehash(slots_.empty() ? 256 : 2 * slots_.size());
    const size_t mask = slots_.size() - 1;
    size_t i = hash(*opt.section, opt.name) & mask;
    while (slots_[i])
        i = (i + 1) & mask;
    slots_[i] = &opt;
    ++used_;
}

void OptionIndex::rehash(size_t slots)
{
    std::vector<uci_option *> old(slots, nullptr);
    old.swap(slots_);
    used_ = 0;
    for (uci_option *o : old)
        if (o) insert(*o);
}

}  // namespace uci
