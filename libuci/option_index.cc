#include "option_index.h"

#include <cstdint>

namespace uci {

size_t OptionIndex::hash(const uci_section &sec, std::string_view name)
{
	// FNV-1a over the name, seeded with the section's address.
	std::uint64_t h = 14695981039346656037ull ^ reinterpret_cast<std::uintptr_t>(&sec);
	for (unsigned char c : name) {
		h ^= c;
		h *= 1099511628211ull;
	}
	return static_cast<size_t>(h ^ (h >> 32));
}

uci_option *OptionIndex::find(uci_section &sec, std::string_view name) const
{
	if (sec.options.size() <= kLinear)
		return find_option(sec, name);
	const size_t mask = slots_.size() - 1;
	for (size_t i = hash(sec, name) & mask;; i = (i + 1) & mask) {
		uci_option *o = slots_[i];
		if (!o)
			return nullptr;
		if (o->section == &sec && o->name == name)
			return o;
	}
}

void OptionIndex::added(uci_option &opt)
{
	const size_t n = opt.section->options.size();
	if (n <= kLinear)
		return;
	if (n > kLinear + 1) {
		insert(opt);
		return;
	}
	// The section just outgrew searching: index all of it.
	add_section(*opt.section);
}

void OptionIndex::add_section(uci_section &sec)
{
	if (sec.options.size() <= kLinear)
		return;
	for (auto &o : sec.options)
		insert(o);
}

void OptionIndex::insert(uci_option &opt)
{
	// At most half full, so probes stay short and always end at a gap.
	if (2 * (used_ + 1) > slots_.size())
		rehash(slots_.empty() ? 128 : 2 * slots_.size());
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
		if (o)
			insert(*o);
}

} // namespace uci
