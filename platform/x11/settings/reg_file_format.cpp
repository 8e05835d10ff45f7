/*
 * Splits registry export text into lines and entries that hold offsets into that text, then
 * answers lookups from them and writes changes by splicing new text in. The constructor parses
 * once, and the editing methods leave the document as it is and return a new text, so a change is
 * seen only by a Document built from the result. Whatever an edit does not touch, unknown and
 * damaged lines included, is copied byte for byte. The writers do not check for line breaks in
 * paths and names; SectionPathFor and IsWritableValueName do that and have to be asked first.
 */
#include "platform/x11/settings/reg_file_format.h"

#include <cstdio>
#include <cstring>

namespace vorlash {
namespace regfile {

// Ends in a blank line, so AppendSection adds no further one before the first section.
const char kNewFileText[] = "REGEDIT4\n\n";

namespace {

const char kRootKey[] = "HKEY_CURRENT_USER";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Only for characters IsHexDigit has accepted; others give a meaningless number.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Only ASCII letters fold, whatever the locale; the bytes of other characters must match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Key and value names compare without regard to case, as in the registry.
bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool StartsWithNoCase(const std::string& text, size_t pos, const char* prefix) {
  size_t n = std::strlen(prefix);
  // pos must not lie past the end: the subtraction is unsigned and would wrap to a huge length.
  if (text.size() - pos < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (LowerAscii(text[pos + i]) != LowerAscii(prefix[i])) return false;
  }
  return true;
}

std::string Trimmed(const std::string& text, size_t begin, size_t end) {
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// A quoted name or string with the two escapes regedit writes, \\ and \".
// Starts at the opening quote; *pos ends past the closing one.
bool ParseQuoted(const std::string& text, size_t* pos, std::string* out) {
  // On failure *pos keeps its value, but *out may already hold part of the text.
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
      // Any other escape makes the whole string fail instead of being taken literally.
      if (escaped != '\\' && escaped != '"') return false;
      out->push_back(escaped);
      i += 2;
      continue;
    }
    out->push_back(c);
    ++i;
  }
  return false;
}

// Comma-separated bytes of two hex digits each; an empty list is no bytes.
bool ParseHexList(const std::string& text, size_t pos, std::string* out) {
  out->clear();
  std::string list = Trimmed(text, pos, text.size());
  if (list.empty()) return true;
  size_t i = 0;
  while (true) {
    while (i < list.size() && IsBlank(list[i])) ++i;
    // Each round needs a full byte, so "0a,ff" gives two bytes while "0a," fails after its comma.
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
    out->clear();
    return true;
  }
  if (!text.empty() && text[0] == '"') {
    size_t pos = 0;
    // Text after the closing quote makes the data invalid.
    if (!ParseQuoted(text, &pos, out) || pos != text.size()) return false;
    out->push_back('\0');  // a string's data ends with its terminating zero
    return true;
  }
  if (StartsWithNoCase(text, 0, "dword:")) {
    const size_t digits = text.size() - 6;
    if (digits != 8) return false;
    uint32_t value = 0;
    for (size_t i = 6; i < text.size(); ++i) {
      if (!IsHexDigit(text[i])) return false;
      value = value * 16 + static_cast<uint32_t>(HexValue(text[i]));
    }
    out->clear();
    // Lowest byte first: dword:0000012c is 300 and becomes 2C 01 00 00, the same bytes that
    // hex:2c,01,00,00 gives.
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return true;
  }
  if (StartsWithNoCase(text, 0, "hex:")) return ParseHexList(text, 4, out);
  // The type number is checked for form only and not handed on. In "hex(2):00" the digits end at
  // index 5, and the list starts at 7, past ")" and ":".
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

// The reverse of what ParseValueLine reads: the empty name is the bare @, and a"b is written as
// "a\"b".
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

std::string DwordText(uint32_t value) {
  char digits[16];
  // Padded to eight digits because ParseData accepts no other count: 300 becomes dword:0000012c.
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value));
  return std::string("dword:") + digits;
}

}  // namespace

// Null or empty means the root key itself. One trailing backslash is dropped before the checks, so
// "Software\App\" passes, while a leading, doubled or second trailing one is refused. *sectionPath
// is set only on success.
bool SectionPathFor(const char* subKey, std::string* sectionPath) {
  std::string key = subKey ? subKey : "";
  if (!key.empty() && key.back() == '\\') key.pop_back();
  // A line break would end the bracketed line early, and the rest would be read as lines of its
  // own.
  if (key.find_first_of("\r\n") != std::string::npos) return false;
  if (!key.empty() && (key.front() == '\\' || key.back() == '\\' ||
                       key.find("\\\\") != std::string::npos)) {
    return false;
  }
  *sectionPath = key.empty() ? std::string(kRootKey) : std::string(kRootKey) + "\\" + key;
  return true;
}

bool IsWritableValueName(const char* name) {
  return name == nullptr || std::strpbrk(name, "\r\n") == nullptr;
}

// lines_ and entries_ index into text_, so text_ must stay unchanged once Parse has run.
Document::Document(std::string text) : text_(std::move(text)) { Parse(); }

void Document::Parse() {
  size_t pos = 0;
  while (pos < text_.size()) {
    size_t newline = text_.find('\n', pos);
    Line line;
    line.begin = pos;
    if (newline == std::string::npos) {
      // A last line without a break has next equal to contentEnd; LineBreak and WithDword
      // recognise it by that.
      line.contentEnd = line.next = text_.size();
    } else {
      line.next = newline + 1;
      // For "ab\r\n" contentEnd is 2 and next is 4. The test against pos keeps the look back
      // inside this line.
      line.contentEnd = (newline > pos && text_[newline - 1] == '\r') ? newline - 1 : newline;
    }
    lines_.push_back(line);
    pos = line.next;
  }
  if (lines_.empty()) return;

  size_t headerBegin = lines_[0].begin;
  if (StartsWithNoCase(text_, headerBegin, "\xEF\xBB\xBF")) headerBegin += 3;  // UTF-8 mark
  std::string header = Trimmed(text_, headerBegin, lines_[0].contentEnd);
  hasHeader_ = header == "REGEDIT4" || header == "Windows Registry Editor Version 5.00";
  // Without a known header no entries are made, so every lookup comes back empty-handed.
  if (!hasHeader_) return;

  Entry headerEntry;
  entries_.push_back(headerEntry);
  // Values ahead of the first section keep -1, which SectionMatches never accepts.
  int currentSection = -1;
  for (size_t i = 1; i < lines_.size(); ++i) {
    Entry entry;
    entry.firstLine = entry.lastLine = i;
    std::string trimmed = Trimmed(text_, lines_[i].begin, lines_[i].contentEnd);
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      entry.kind = Kind::Section;
      entry.path = Trimmed(trimmed, 1, trimmed.size() - 1);
      // The index this entry gets when it is pushed below.
      currentSection = static_cast<int>(entries_.size());
    } else if (!trimmed.empty() && (trimmed[0] == '"' || trimmed[0] == '@')) {
      size_t lastLine = i;
      if (ParseValueLine(i, &entry, &lastLine)) {
        entry.kind = Kind::Value;
        entry.section = currentSection;
        entry.lastLine = lastLine;
        // Skips the continuation lines, which would otherwise be parsed again as entries of their
        // own.
        i = lastLine;
      }
    }
    entries_.push_back(entry);
  }
}

// Parses the name of a value line; the data may go on over further lines
// for hex data, each continued line ending in a backslash. Returns false for
// a line whose name does not parse: it is kept as an unknown line.
bool Document::ParseValueLine(size_t lineIndex, Entry* entry, size_t* lastLine) const {
  const Line& line = lines_[lineIndex];
  std::string content = text_.substr(line.begin, line.contentEnd - line.begin);
  size_t pos = 0;
  while (pos < content.size() && IsBlank(content[pos])) ++pos;
  // Parse calls this only for lines whose first character past the blanks is a quote or @, so pos
  // is inside content.
  if (content[pos] == '@') {
    entry->name.clear();
    ++pos;
  } else if (!ParseQuoted(content, &pos, &entry->name)) {
    return false;
  }
  while (pos < content.size() && IsBlank(content[pos])) ++pos;
  if (pos >= content.size() || content[pos] != '=') return false;
  ++pos;
  while (pos < content.size() && IsBlank(content[pos])) ++pos;
  // An offset into the whole text, not into the line: WithDword cuts there to replace the data and
  // keep the name as written.
  entry->dataStart = line.begin + pos;

  std::string data;
  size_t current = lineIndex;
  size_t segmentBegin = entry->dataStart;
  const bool hexData = StartsWithNoCase(text_, entry->dataStart, "hex");
  while (true) {
    size_t segmentEnd = lines_[current].contentEnd;
    while (segmentEnd > segmentBegin && IsBlank(text_[segmentEnd - 1])) --segmentEnd;
    bool continues = false;
    if (hexData && segmentEnd > segmentBegin && text_[segmentEnd - 1] == '\\' &&
        current + 1 < lines_.size()) {
      const Line& next = lines_[current + 1];
      size_t first = next.begin;
      while (first < next.contentEnd && IsBlank(text_[first])) ++first;
      // The next line must begin with a hex digit, so that a stray backslash cannot swallow a
      // following name or section. The backslash then stays in the data, and ParseHexList refuses
      // it.
      continues = first < next.contentEnd && IsHexDigit(text_[first]);
    }
    if (!continues) {
      data.append(text_, segmentBegin, segmentEnd - segmentBegin);
      break;
    }
    // Drops the backslash only; the next line's indent is joined in, and ParseHexList skips it.
    // "hex:01,\" followed by "  02" reads as "hex:01,  02".
    data.append(text_, segmentBegin, segmentEnd - 1 - segmentBegin);
    ++current;
    segmentBegin = lines_[current].begin;
  }
  *lastLine = current;
  // Damaged data still counts as a parsed line: FindValue passes over it, but WithDword can find
  // and replace it.
  entry->valid = ParseData(data, &entry->deleted, &entry->data);
  return true;
}

bool Document::EntryIsBlank(const Entry& entry) const {
  for (size_t i = entry.firstLine; i <= entry.lastLine; ++i) {
    if (!Trimmed(text_, lines_[i].begin, lines_[i].contentEnd).empty()) return false;
  }
  return true;
}

bool Document::SectionMatches(int sectionEntry, const std::string& sectionPath) const {
  // Compared by path, not by index, so several sections with the same path act as one key.
  return sectionEntry >= 0 && EqualNoCase(entries_[sectionEntry].path, sectionPath);
}

std::string Document::LineBreak() const {
  // Added lines take the break of the first line, so a file with \r\n stays uniform; "\n" serves
  // when there is none to copy.
  if (!lines_.empty() && lines_[0].next > lines_[0].contentEnd) {
    return text_.substr(lines_[0].contentEnd, lines_[0].next - lines_[0].contentEnd);
  }
  return "\n";
}

bool Document::KeyExists(const std::string& sectionPath) const {
  // A key also exists when only a subkey is listed: [HKEY_CURRENT_USER\A\B] implies
  // HKEY_CURRENT_USER\A. The added backslash keeps "App" from matching "Apple".
  const std::string parentOf = sectionPath + "\\";
  for (const Entry& entry : entries_) {
    if (entry.kind != Kind::Section) continue;
    if (EqualNoCase(entry.path, sectionPath)) return true;
    if (entry.path.size() > parentOf.size() &&
        EqualNoCase(entry.path.substr(0, parentOf.size()), parentOf)) {
      return true;
    }
  }
  return false;
}

bool Document::FindValue(const std::string& sectionPath, const std::string& name,
                         std::string* data) const {
  // A later line overrides an earlier one, as when regedit imports the file;
  // a damaged line is skipped like one regedit cannot import.
  const Entry* found = nullptr;
  for (const Entry& entry : entries_) {
    if (entry.kind == Kind::Value && entry.valid && SectionMatches(entry.section, sectionPath) &&
        EqualNoCase(entry.name, name)) {
      found = &entry;
    }
  }
  // A deletion that comes last hides the earlier values of that name. *data is left alone when
  // nothing is found.
  if (found == nullptr || found->deleted) return false;
  *data = found->data;
  return true;
}

std::string Document::AppendSection(const std::string& sectionPath) const {
  const std::string lineBreak = LineBreak();
  std::string out = text_;
  // Ends an unfinished last line first; the second break below then makes the blank separator.
  // "REGEDIT4" alone thus becomes "REGEDIT4\n\n[...]\n".
  if (!out.empty() && out.back() != '\n') out += lineBreak;
  if (!lines_.empty()) {
    const Line& last = lines_.back();
    if (!Trimmed(text_, last.begin, last.contentEnd).empty()) out += lineBreak;
  }
  out += "[" + sectionPath + "]" + lineBreak;
  return out;
}

std::string Document::WithKey(const std::string& sectionPath) const {
  if (KeyExists(sectionPath)) return text_;
  return AppendSection(sectionPath);
}

std::string Document::WithDword(const std::string& sectionPath, const std::string& name,
                                uint32_t value) const {
  const std::string data = DwordText(value);

  // Replace the last line of that name, damaged or not, so that it is the
  // one a reader finds.
  const Entry* existing = nullptr;
  int lastSection = -1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    if (entry.kind == Kind::Section && EqualNoCase(entry.path, sectionPath)) {
      // With repeated sections the last one wins, so a new value goes there.
      lastSection = static_cast<int>(i);
    }
    if (entry.kind == Kind::Value && SectionMatches(entry.section, sectionPath) &&
        EqualNoCase(entry.name, name)) {
      existing = &entry;
    }
  }
  if (existing != nullptr) {
    const Line& last = lines_[existing->lastLine];
    std::string out = text_.substr(0, existing->dataStart);
    out += data;
    // Resumes at the break of the value's last line, so hex data spread over three lines shrinks
    // to one and the line break after it survives.
    out.append(text_, last.contentEnd, std::string::npos);
    return out;
  }

  const std::string valueLine = EscapedName(name) + "=" + data;
  // A key known only through its subkeys has no section of its own and gets one here.
  // AppendSection ends with a line break, so the value starts on a fresh line.
  if (lastSection < 0) return AppendSection(sectionPath) + valueLine + LineBreak();

  // After the section's last line that is not blank, so that the blank line
  // that separates sections stays where it is.
  size_t after = entries_[lastSection].lastLine;
  for (size_t i = static_cast<size_t>(lastSection) + 1; i < entries_.size(); ++i) {
    if (entries_[i].kind == Kind::Section) break;
    // Comments and unknown lines count as content, so the new value goes below them.
    if (!EntryIsBlank(entries_[i])) after = entries_[i].lastLine;
  }
  const Line& anchor = lines_[after];
  std::string out = text_.substr(0, anchor.next);
  if (anchor.next == anchor.contentEnd) out += LineBreak();  // the file's last line had none
  out += valueLine + LineBreak();
  out.append(text_, anchor.next, std::string::npos);
  return out;
}

}  // namespace regfile
}  // namespace vorlash
