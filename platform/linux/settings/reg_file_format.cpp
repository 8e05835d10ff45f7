/*
 * Reads registry export text and makes edited copies of it that keep the untouched parts byte for
 * byte. DecodeFile turns file bytes into text and notes in FileText what EncodeFile needs to go
 * back to the same form. Document splits the text into lines, and ForEachEntry walks them as
 * sections, values and other lines; lookups and edits are both built on that walk. Entries refer
 * to places in the document's own text, and an edit returns a new string instead of changing the
 * document.
 */
#include "platform/linux/settings/reg_file_format.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace vorlash {
namespace regfile {

const char kNewFileText[] = "REGEDIT4\n\n";

namespace {

const char kVersion5Header[] = "Windows Registry Editor Version 5.00";

// Example: 0xE9 takes the two-byte branch and gives 0xC3 0xA9. A lone surrogate is written as
// three bytes instead of being replaced, so that EncodeFile can restore the same unit.
void AppendUtf8(uint32_t codePoint, std::string* out) {
  if (codePoint < 0x80) {
    out->push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {  // a lone surrogate too
    out->push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out->push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

// Low byte first, as UTF-16LE wants it. The unit must fit in 16 bits; EncodeFile splits larger
// code points before it calls this.
void AppendUnit(uint32_t unit, std::string* out) {
  out->push_back(static_cast<char>(unit & 0xFF));
  out->push_back(static_cast<char>(unit >> 8));
}

// Reads one character of the form AppendUtf8 writes, only in its shortest
// form; false for anything else.
bool NextCodePoint(const std::string& text, size_t* pos, uint32_t* codePoint) {
  // The caller makes sure that *pos is inside the text. On failure neither *pos nor *codePoint is
  // changed.
  const size_t i = *pos;
  const unsigned char first = static_cast<unsigned char>(text[i]);
  size_t length;
  uint32_t value;
  uint32_t least;
  if (first < 0x80) {
    *codePoint = first;
    *pos = i + 1;
    return true;
  } else if (first >= 0xC0 && first < 0xE0) {
    length = 2, value = first & 0x1F, least = 0x80;
  } else if (first >= 0xE0 && first < 0xF0) {
    length = 3, value = first & 0x0F, least = 0x800;
  } else if (first >= 0xF0 && first < 0xF5) {
    length = 4, value = first & 0x07, least = 0x10000;
  } else {
    return false;
  }
  // A sequence cut off by the end of the text fails here, before the loop could read past it.
  if (text.size() - i < length) return false;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3F);
  }
  // The bytes 0xC0 0x80 decode to 0, which is below the least value 0x80 of a two-byte form, so
  // they are refused. Surrogate values pass, because AppendUtf8 writes lone ones.
  if (value < least || value > 0x10FFFF) return false;
  *codePoint = value;
  *pos = i + length;
  return true;
}

const char kRootKey[] = "HKEY_CURRENT_USER";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Only for characters that IsHexDigit accepts; others would give a meaningless number.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Folds ASCII letters only, whatever the locale; the bytes of other UTF-8 characters must match
// exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Key and value names compare without regard to case, as in the registry.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// pos must not be beyond the end of the text, or the subtraction below would wrap around.
bool StartsWithNoCase(std::string_view text, size_t pos, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (text.size() - pos < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (LowerAscii(text[pos + i]) != LowerAscii(prefix[i])) return false;
  }
  return true;
}

// The result is a view into the caller's text and lives no longer than it. A range of nothing but
// blanks gives an empty view.
std::string_view Trimmed(std::string_view text, size_t begin, size_t end) {
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// A quoted name or string with the two escapes regedit writes, \\ and \".
// Starts at the opening quote; *pos ends past the closing one.
bool ParseQuoted(std::string_view text, size_t* pos, std::string* out) {
  // *pos moves only on success, while *out may hold part of the string after a failure.
  size_t i = *pos;
  if (i >= text.size() || text[i] != '"') return false;
  ++i;
  out->clear();
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      *pos = i + 1;
      return true;
    }
    if (c == '\\') {
      if (i + 1 >= text.size()) return false;
      char escaped = text[i + 1];
      // Any other character after a backslash makes the whole string invalid; it is not taken
      // literally.
      if (escaped != '\\' && escaped != '"') return false;
      out->push_back(escaped);
      i += 2;
      continue;
    }
    out->push_back(c);
    ++i;
  }
  return false;  // no closing quote
}

// Comma-separated bytes of two hex digits each; an empty list is no bytes.
bool ParseHexList(std::string_view text, size_t pos, std::string* out) {
  out->clear();
  const std::string_view list = Trimmed(text, pos, text.size());
  if (list.empty()) return true;
  size_t i = 0;
  while (true) {
    while (i < list.size() && IsBlank(list[i])) ++i;
    // A comma must be followed by another byte: "0a, ff" gives 0x0A 0xFF, but "0a," comes back
    // here with no digits left and fails.
    if (i + 2 > list.size() || !IsHexDigit(list[i]) || !IsHexDigit(list[i + 1])) return false;
    out->push_back(static_cast<char>(HexValue(list[i]) * 16 + HexValue(list[i + 1])));
    i += 2;
    while (i < list.size() && IsBlank(list[i])) ++i;
    if (i == list.size()) return true;
    if (list[i] != ',') return false;
    ++i;
  }
}

// The data after "=", already joined over continuation lines and trimmed.
bool ParseData(const std::string& text, bool* deleted, std::string* out) {
  *deleted = false;
  if (text == "-") {
    *deleted = true;
    out->clear();  // a deleted value has no data
    return true;
  }
  if (!text.empty() && text[0] == '"') {
    size_t pos = 0;
    // Text after the closing quote makes the line invalid, hence the check that the quoted string
    // reaches the end.
    if (!ParseQuoted(text, &pos, out) || pos != text.size()) return false;
    out->push_back('\0');  // a string's data ends with its terminating zero
    return true;
  }
  if (StartsWithNoCase(text, 0, "dword:")) {
    const size_t digits = text.size() - 6;
    // Exactly eight digits, which also keeps the sum below within 32 bits.
    if (digits != 8) return false;
    uint32_t value = 0;
    for (size_t i = 6; i < text.size(); ++i) {
      if (!IsHexDigit(text[i])) return false;
      value = value * 16 + static_cast<uint32_t>(HexValue(text[i]));
    }
    out->clear();
    // Stored with the low byte first: "dword:0000000a" becomes 0A 00 00 00.
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return true;
  }
  if (StartsWithNoCase(text, 0, "hex:")) return ParseHexList(text, 4, out);
  // The type number in the brackets is checked for its form but not handed back. In "hex(2):41,00"
  // the digit loop stops at index 5, so the list starts at 7 and gives 0x41 0x00.
  if (StartsWithNoCase(text, 0, "hex(")) {
    size_t i = 4;
    size_t typeDigits = 0;
    while (i < text.size() && IsHexDigit(text[i])) {
      ++i;
      ++typeDigits;
    }
    if (typeDigits == 0 || typeDigits > 8) return false;
    if (i + 2 > text.size() || text[i] != ')' || text[i + 1] != ':') return false;
    return ParseHexList(text, i + 2, out);
  }
  return false;
}

// The reverse of ParseQuoted, with "@" for the empty name, which is how ParseValueLine reads it
// back. Line breaks are not escaped here; IsWritableValueName tells which names have none.
std::string EscapedName(const std::string& name) {
  if (name.empty()) return "@";
  std::string out = "\"";
  for (char c : name) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// Padded to the eight digits that ParseData insists on: 10 becomes "dword:0000000a".
std::string DwordText(uint32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value));
  return std::string("dword:") + digits;
}

}  // namespace

FileText DecodeFile(std::string bytes) {
  FileText file;
  // Without the UTF-16LE mark the bytes become the text unchanged, whatever their encoding.
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') {
    file.text = std::move(bytes);
    return file;
  }
  file.encoding = Encoding::Utf16Le;
  const size_t units = (bytes.size() - 2) / 2;
  // An odd byte at the end is no whole unit; it is kept aside so that EncodeFile can put it back.
  if ((bytes.size() - 2) % 2 != 0) file.strayByte = bytes.substr(bytes.size() - 1);
  file.text.reserve(units);
  // Index 0 is the first unit after the two-byte mark. The casts to unsigned char keep bytes from
  // 0x80 up from being sign-extended.
  auto unitAt = [&bytes](size_t index) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 + 2 * index])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[3 + 2 * index])) << 8);
  };
  for (size_t u = 0; u < units; ++u) {
    const uint32_t unit = unitAt(u);
    // A high surrogate counts as half of a pair only if a low one follows: 0xD83D 0xDE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Otherwise it is written alone below, and the next
    // unit is looked at on its own.
    if (unit >= 0xD800 && unit < 0xDC00 && u + 1 < units) {
      const uint32_t low = unitAt(u + 1);
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), &file.text);
        ++u;
        continue;
      }
    }
    AppendUtf8(unit, &file.text);
  }
  return file;
}

// Fails only for UTF-16 output, when the text is not well-formed for NextCodePoint; *bytes then
// holds an incomplete file and must not be used.
bool EncodeFile(const FileText& form, const std::string& text, std::string* bytes) {
  bytes->clear();
  if (form.encoding == Encoding::Bytes) {
    *bytes = text;
    return true;
  }
  // Two bytes for each byte of text is enough: one to three bytes of UTF-8 become one unit, and
  // four become two units.
  bytes->reserve(2 + 2 * text.size() + form.strayByte.size());
  bytes->append("\xFF\xFE");
  size_t pos = 0;
  while (pos < text.size()) {
    uint32_t codePoint;
    if (!NextCodePoint(text, &pos, &codePoint)) return false;
    if (codePoint < 0x10000) {
      AppendUnit(codePoint, bytes);
    } else {
      // The reverse of the pairing in DecodeFile: 0x1F600 less 0x10000 is 0xF600, which gives
      // 0xD83D and 0xDE00.
      AppendUnit(0xD800 + ((codePoint - 0x10000) >> 10), bytes);
      AppendUnit(0xDC00 + ((codePoint - 0x10000) & 0x3FF), bytes);
    }
  }
  bytes->append(form.strayByte);
  return true;
}

// The blank line after the header is already there, so AppendSection adds no second one. The
// header's line break also sets the one used for later lines.
std::string NewFileTextFor(Encoding encoding) {
  if (encoding == Encoding::Utf16Le) return std::string(kVersion5Header) + "\r\n\r\n";
  return kNewFileText;
}

// Null and the empty key both mean the root key. One trailing backslash is dropped, so "A\B\"
// gives "HKEY_CURRENT_USER\A\B", while empty parts as in "A\\B" are refused. *sectionPath is set
// only on success.
bool SectionPathFor(const char* subKey, std::string* sectionPath) {
  std::string key = subKey ? subKey : "";
  if (!key.empty() && key.back() == '\\') key.pop_back();
  // A line break would split the section line in two when it is written.
  if (key.find_first_of("\r\n") != std::string::npos) return false;
  if (!key.empty() && (key.front() == '\\' || key.back() == '\\' ||
                       key.find("\\\\") != std::string::npos)) {
    return false;
  }
  *sectionPath = key.empty() ? std::string(kRootKey) : std::string(kRootKey) + "\\" + key;
  return true;
}

// A value's name has to stay on one line, and there is no escape for a line break. Null is
// accepted.
bool IsWritableValueName(const char* name) {
  return name == nullptr || std::strpbrk(name, "\r\n") == nullptr;
}

Document::Document(std::string text) : text_(std::move(text)) {
  if (text_.empty()) return;
  const Line first = LineAt(0);
  size_t headerBegin = first.begin;
  // The mark is skipped only for this comparison; it stays in text_ and so in every edited copy.
  if (StartsWithNoCase(text_, headerBegin, "\xEF\xBB\xBF")) headerBegin += 3;  // UTF-8 mark
  const std::string_view header = Trimmed(text_, headerBegin, first.contentEnd);
  hasHeader_ = header == "REGEDIT4" || header == kVersion5Header;
}

// contentEnd leaves out the line break and next is where the following line starts: "ab\r\n" at 0
// gives 2 and 4. Both are equal only for a last line without a break, which LineBreak and
// WithDword rely on.
Document::Line Document::LineAt(size_t pos) const {
  Line line;
  line.begin = pos;
  const size_t newline = text_.find('\n', pos);
  if (newline == std::string::npos) {
    line.contentEnd = line.next = text_.size();
  } else {
    line.next = newline + 1;
    line.contentEnd = (newline > pos && text_[newline - 1] == '\r') ? newline - 1 : newline;
  }
  return line;
}

// Calls visit(const Entry&) for every line after the header, once for all
// the lines of a value whose data continues; nothing when there is no header.
template <typename Visit>
void Document::ForEachEntry(Visit visit) const {
  if (!hasHeader_) return;
  Entry entry;
  bool inSection = false;
  std::string_view section;
  size_t pos = LineAt(0).next;
  while (pos < text_.size()) {
    const Line line = LineAt(pos);
    // The same entry is reused for each line, so name and dataStart may be left over from an
    // earlier one; a visitor must look at kind first.
    entry.kind = Kind::Other;
    entry.first = entry.last = line;
    const std::string_view trimmed = Trimmed(text_, line.begin, line.contentEnd);
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      entry.kind = Kind::Section;
      entry.path = Trimmed(trimmed, 1, trimmed.size() - 1);
      while (!entry.path.empty() && entry.path.back() == '\\') entry.path.remove_suffix(1);
      inSection = true;
      section = entry.path;
    } else if (!trimmed.empty() && (trimmed[0] == '"' || trimmed[0] == '@') &&
               ParseValueLine(line, &entry)) {
      entry.kind = Kind::Value;
      // False for a value that stands before the first section and so belongs to no key.
      entry.inSection = inSection;
      entry.section = section;
    }
    visit(entry);
    // Goes on after the last line of the value, so that continuation lines are not visited as
    // entries of their own.
    pos = entry.last.next;
  }
}

// Parses the name of a value line and finds the value's last line. Returns
// false for a line whose name does not parse: it is kept as an unknown line.
bool Document::ParseValueLine(const Line& line, Entry* entry) const {
  const std::string_view content(text_.data() + line.begin, line.contentEnd - line.begin);
  size_t pos = 0;
  while (pos < content.size() && IsBlank(content[pos])) ++pos;  // an indented line
  // ForEachEntry calls this only for lines that start, after blanks, with a quote or "@", so there
  // is a character to read here.
  if (content[pos] == '@') {
    entry->name.clear();
    ++pos;
  } else if (!ParseQuoted(content, &pos, &entry->name)) {
    return false;
  }
  while (pos < content.size() && IsBlank(content[pos])) ++pos;  // blanks before "="
  if (pos >= content.size() || content[pos] != '=') return false;
  ++pos;
  while (pos < content.size() && IsBlank(content[pos])) ++pos;
  entry->dataStart = line.begin + pos;
  // With null for the data only the extent is found; FindValue asks for the data itself when the
  // name matches.
  entry->last = DataLines(line, entry->dataStart, nullptr);
  return true;
}

// The data may go on over further lines for hex data, each continued line
// ending in a backslash. Returns the value's last line; appends the data,
// joined and trimmed, to *data unless it is null.
Document::Line Document::DataLines(const Line& first, size_t dataStart, std::string* data) const {
  Line current = first;
  size_t segmentBegin = dataStart;
  // Covers "hex:" and "hex(2):" alike. A backslash at the end of other data is part of that data.
  const bool hexData = StartsWithNoCase(text_, dataStart, "hex");
  while (true) {
    size_t segmentEnd = current.contentEnd;
    while (segmentEnd > segmentBegin && IsBlank(text_[segmentEnd - 1])) --segmentEnd;
    bool continues = false;
    if (hexData && segmentEnd > segmentBegin && text_[segmentEnd - 1] == '\\' &&
        current.next < text_.size()) {
      const Line next = LineAt(current.next);
      size_t firstByte = next.begin;
      while (firstByte < next.contentEnd && IsBlank(text_[firstByte])) ++firstByte;
      // The next line belongs to the value only if it starts with a hex digit. A section or a
      // named value after a stray backslash thus stays an entry of its own, and the backslash left
      // in the data makes ParseData refuse it.
      continues = firstByte < next.contentEnd && IsHexDigit(text_[firstByte]);
    }
    if (!continues) {
      if (data != nullptr) data->append(text_, segmentBegin, segmentEnd - segmentBegin);
      return current;
    }
    // Without the backslash, "hex:01,\" and "  02" join to "hex:01,  02"; ParseHexList skips the
    // blanks.
    if (data != nullptr) data->append(text_, segmentBegin, segmentEnd - 1 - segmentBegin);
    current = LineAt(current.next);
    segmentBegin = current.begin;
  }
}

std::string Document::LineBreak() const {
  if (!text_.empty()) {
    const Line first = LineAt(0);  // new lines take the header's
    if (first.next > first.contentEnd) {
      return text_.substr(first.contentEnd, first.next - first.contentEnd);
    }
  }
  return "\n";
}

bool Document::KeyExists(const std::string& sectionPath) const {
  // A key also exists when only a key below it has a section. The backslash at the end keeps "A"
  // from matching "AB".
  const std::string parentOf = sectionPath + "\\";
  bool exists = false;
  ForEachEntry([&](const Entry& entry) {
    if (exists || entry.kind != Kind::Section) return;
    if (EqualNoCase(entry.path, sectionPath) ||
        (entry.path.size() > parentOf.size() &&
         EqualNoCase(entry.path.substr(0, parentOf.size()), parentOf))) {
      exists = true;
    }
  });
  return exists;
}

bool Document::FindValue(const std::string& sectionPath, const std::string& name,
                         std::string* data) const {
  // A later line overrides an earlier one, as when regedit imports the file;
  // a damaged line is skipped like one regedit cannot import.
  bool found = false;
  bool deleted = false;
  std::string value;
  std::string joined;
  std::string bytes;
  ForEachEntry([&](const Entry& entry) {
    if (entry.kind != Kind::Value || !entry.inSection || !EqualNoCase(entry.section, sectionPath) ||
        !EqualNoCase(entry.name, name)) {
      return;
    }
    // DataLines appends, so the text of an earlier match has to go first.
    joined.clear();
    DataLines(entry.first, entry.dataStart, &joined);
    bool isDeleted = false;
    // bytes may be half filled after a failure; value still holds the last good data because the
    // two are swapped only on success.
    if (!ParseData(joined, &isDeleted, &bytes)) return;
    found = true;
    deleted = isDeleted;
    value.swap(bytes);
  });
  // A deleting line hides the values before it, but a later good line brings the value back. *data
  // is untouched when nothing is found.
  if (!found || deleted) return false;
  *data = std::move(value);
  return true;
}

std::string Document::AppendSection(const std::string& sectionPath) const {
  const std::string lineBreak = LineBreak();
  std::string out = text_;
  if (!out.empty() && out.back() != '\n') out += lineBreak;
  if (!text_.empty()) {
    // The last line, the one before the final line break if there is one.
    size_t end = text_.size();
    // The final line break is left out of the search, so that rfind finds the start of the last
    // line. In "REGEDIT4\n\n" that line is the empty one at 9, and no further blank line is added.
    if (text_[end - 1] == '\n') --end;
    const size_t newline = end == 0 ? std::string::npos : text_.rfind('\n', end - 1);
    const Line last = LineAt(newline == std::string::npos ? 0 : newline + 1);
    if (!Trimmed(text_, last.begin, last.contentEnd).empty()) out += lineBreak;
  }
  out += "[" + sectionPath + "]" + lineBreak;
  return out;
}

std::string Document::WithKey(const std::string& sectionPath) const {
  // The text comes back unchanged if the key is there already, even if only through a key below
  // it.
  if (KeyExists(sectionPath)) return text_;
  return AppendSection(sectionPath);
}

std::string Document::WithDword(const std::string& sectionPath, const std::string& name,
                                uint32_t value) const {
  const std::string data = DwordText(value);

  // The last line of that name, damaged or not, so that it is the one a
  // reader finds; else the last line of the key's last section that is not
  // blank, so that the blank line that separates sections stays where it is.
  bool haveExisting = false;
  size_t existingDataStart = 0;
  size_t existingEnd = 0;
  bool haveSection = false;
  bool inMatchingSection = false;
  Line anchor{};
  ForEachEntry([&](const Entry& entry) {
    if (entry.kind == Kind::Section) {
      // A key may have several sections; each match moves the anchor on, so a new value goes into
      // the last of them.
      inMatchingSection = EqualNoCase(entry.path, sectionPath);
      if (inMatchingSection) {
        haveSection = true;
        anchor = entry.last;
      }
      return;
    }
    if (entry.kind == Kind::Value && entry.inSection && EqualNoCase(entry.section, sectionPath) &&
        EqualNoCase(entry.name, name)) {
      haveExisting = true;
      existingDataStart = entry.dataStart;
      existingEnd = entry.last.contentEnd;
    }
    // Comments and damaged lines count too, so the new value goes after them; blank lines do not
    // move the anchor.
    if (inMatchingSection &&
        (entry.kind == Kind::Value ||
         !Trimmed(text_, entry.first.begin, entry.first.contentEnd).empty())) {
      anchor = entry.last;
    }
  });
  if (haveExisting) {
    // Only the data is replaced, through the end of its last continuation line. The name as
    // spelled in the file, the blanks around "=" and the line break stay.
    std::string out = text_.substr(0, existingDataStart);
    out += data;
    out.append(text_, existingEnd, std::string::npos);
    return out;
  }

  const std::string valueLine = EscapedName(name) + "=" + data;
  // AppendSection ends with a line break, so the value can follow directly.
  if (!haveSection) return AppendSection(sectionPath) + valueLine + LineBreak();

  std::string out = text_.substr(0, anchor.next);
  if (anchor.next == anchor.contentEnd) out += LineBreak();  // the file's last line had none
  out += valueLine + LineBreak();
  out.append(text_, anchor.next, std::string::npos);
  return out;
}

}  // namespace regfile
}  // namespace vorlash
