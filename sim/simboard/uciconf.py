"""Reads the committed UCI configuration (/etc/config/PACKAGE) for the board's services.

The services apply what is committed, as the router's do; staged changes are not
theirs to see. Statements: `package`, `config TYPE ['NAME']`, `option NAME VALUE`,
`list NAME VALUE`; words are quoted as in the shell (single quotes literal,
double quotes and bare words with backslash escapes, a backslash before a line
end joins the lines, quoted text may span lines), `#` outside quotes ends the
word and starts a comment. Words are read as the store reads them: a file the
store cannot read (an unterminated quote) gives an empty package, as the
router's services would see it.
"""
from pathlib import Path

CONFDIR = "/etc/config"
FALSE_WORDS = {"0", "no", "off", "false", "disabled"}


class Section:
    def __init__(self, type_, name):
        self.type = type_
        self.name = name          # None for an anonymous section
        self.options = {}         # name -> str (option) or list of str (list)

    def get(self, name, default=""):
        v = self.options.get(name, default)
        return " ".join(v) if isinstance(v, list) else v

    def words(self, name):
        """A list option's items, or an option's blank-separated words."""
        v = self.options.get(name)
        if v is None:
            return []
        return [w for item in v for w in item.split()] if isinstance(v, list) else v.split()

    def flag(self, name, default=False):
        v = self.get(name).strip().lower()
        return default if v == "" else v not in FALSE_WORDS

    def __repr__(self):
        return f"Section({self.type!r}, {self.name!r}, {self.options!r})"


class Package:
    def __init__(self, sections):
        self.sections = sections

    def named(self, name):
        for s in self.sections:
            if s.name == name:
                return s
        return None

    def of_type(self, type_):
        return [s for s in self.sections if s.type == type_]


class ParseError(ValueError):
    pass


def statements(text):
    """Yields the word lists of the statements (one per logical line); raises
    ParseError at an unterminated quote."""
    words, word, in_word = [], [], False
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            if in_word:
                words.append("".join(word))
                word, in_word = [], False
            if words:
                yield words
            words = []
        elif c in " \t\r":
            if in_word:
                words.append("".join(word))
                word, in_word = [], False
        elif c == "#":
            if in_word:
                words.append("".join(word))
                word, in_word = [], False
            while i < n and text[i] != "\n":
                i += 1
            continue
        elif c == "'":
            end = text.find("'", i + 1)
            if end < 0:
                raise ParseError("unterminated '")
            word.append(text[i + 1:end])
            in_word, i = True, end + 1
            continue
        elif c == '"':
            i += 1
            while i < n and text[i] != '"':
                if text[i] == "\\" and i + 1 < n:
                    i += 1
                    if text[i] == "\n":
                        i += 1
                        continue
                word.append(text[i])
                i += 1
            if i >= n:
                raise ParseError('unterminated "')
            in_word, i = True, i + 1
            continue
        elif c == "\\" and i + 1 < n:
            if text[i + 1] != "\n":
                word.append(text[i + 1])
                in_word = True
            i += 2
            continue
        else:
            word.append(c)
            in_word = True
        i += 1
    if in_word:
        words.append("".join(word))
    if words:
        yield words


def parse(text):
    sections, cur = [], None
    for words in statements(text):
        kw, args = words[0], words[1:]
        if kw == "config" and args:
            cur = Section(args[0], args[1] if len(args) > 1 and args[1] else None)
            sections.append(cur)
        elif kw == "option" and cur is not None and len(args) >= 1:
            cur.options[args[0]] = args[1] if len(args) > 1 else ""
        elif kw == "list" and cur is not None and len(args) >= 2:
            prev = cur.options.get(args[0])
            if not isinstance(prev, list):
                prev = []
                cur.options[args[0]] = prev
            prev.append(args[1])
    return Package(sections)


def parse_or_empty(text):
    """The package of text; an empty one when the store could not read it."""
    try:
        return parse(text)
    except ParseError:
        return Package([])


def load(package, confdir=CONFDIR):
    """The committed package; an empty one when the file is missing, unreadable or
    not a package the store can read."""
    try:
        return parse_or_empty(Path(confdir, package).read_text(errors="replace"))
    except OSError:
        return Package([])
