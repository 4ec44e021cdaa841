#include "lexer.h"

namespace uci {

void Lexer::newline(size_t at)
{
	++line_;
	line_start_ = at + 1;
}

bool Lexer::fail(const char *why)
{
	error_ = why;
	error_line_ = line_;
	error_byte_ = static_cast<int>(pos_ - line_start_) + 1;
	return false;
}

void Lexer::skip_line()
{
	while (pos_ < text_.size() && text_[pos_] != '\n')
		++pos_;
	if (pos_ < text_.size()) {
		newline(pos_);
		++pos_;
	}
}

// Reads up to the closing quote; pos_ is just after the opening one.
bool Lexer::quoted(char quote, std::string &out)
{
	// An unterminated quote is reported where it opened.
	const int open_line = line_;
	const int open_byte = static_cast<int>(pos_ - line_start_);
	while (pos_ < text_.size()) {
		char c = text_[pos_];
		if (c == quote) {
			++pos_;
			return true;
		}
		if (c == '\0')
			return fail("invalid character");
		if (c == '\\' && quote == '"' && pos_ + 1 < text_.size()) {
			char n = text_[pos_ + 1];
			pos_ += 2;
			if (n == '\n')
				newline(pos_ - 1);
			else
				out.push_back(n);
			continue;
		}
		if (c == '\n')
			newline(pos_);
		out.push_back(c);
		++pos_;
		if (pos_ - line_start_ > kMaxLine)
			return fail("line too long");
	}
	fail(quote == '"' ? "unterminated \"" : "unterminated '");
	error_line_ = open_line;
	error_byte_ = open_byte;
	return false;
}

bool Lexer::read_word(Word &w)
{
	w.line = line_;
	w.byte = static_cast<int>(pos_ - line_start_) + 1;
	while (pos_ < text_.size()) {
		char c = text_[pos_];
		switch (c) {
		case ' ': case '\t': case '\r': case '\n': case '#':
			return true;
		case '\'': case '"':
			++pos_;
			if (!quoted(c, w.text))
				return false;
			break;
		case '\\':
			if (pos_ + 1 >= text_.size()) {
				++pos_;
			} else if (text_[pos_ + 1] == '\n') {
				pos_ += 2;
				newline(pos_ - 1);
			} else {
				w.text.push_back(text_[pos_ + 1]);
				pos_ += 2;
			}
			break;
		case '\0':
			return fail("invalid character");
		default:
			w.text.push_back(c);
			++pos_;
		}
		if (pos_ - line_start_ > kMaxLine)
			return fail("line too long");
	}
	return true;
}

Lexer::Result Lexer::next(std::vector<Word> &words)
{
	words.clear();
	while (pos_ < text_.size()) {
		if (pos_ - line_start_ > kMaxLine)
			return fail("line too long"), Result::Error;
		char c = text_[pos_];
		if (c == ' ' || c == '\t' || c == '\r') {
			++pos_;
		} else if (c == '\n') {
			newline(pos_);
			++pos_;
			if (!words.empty())
				return Result::Statement;
		} else if (c == '#') {
			while (pos_ < text_.size() && text_[pos_] != '\n') {
				++pos_;
				if (pos_ - line_start_ > kMaxLine)
					return fail("line too long"), Result::Error;
			}
		} else if (c == '\\' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
			pos_ += 2;
			newline(pos_ - 1);
		} else {
			Word w;
			if (!read_word(w))
				return Result::Error;
			words.push_back(std::move(w));
		}
	}
	return words.empty() ? Result::End : Result::Statement;
}

} // namespace uci
