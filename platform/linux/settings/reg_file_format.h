// The text of a registry file as regedit exports it (REGEDIT4, or version 5,
// which regedit writes in UTF-16LE): reading values out of it and editing it
// line by line, so that a rewrite keeps every line it does not have to
// change byte for byte. No I/O here; the store does that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlash {
namespace regfile {

// The text a new file starts with.
extern const char kNewFileText[];

// How a file's bytes hold its text: as they are (REGEDIT4, and version 5 in
// UTF-8), or in UTF-16LE after a byte-order mark, as regedit writes version 5.
enum class Encoding { Bytes, Utf16Le };

// A file's text as the Document reads it, and what its bytes need besides to
// be written again exactly as they were.
struct FileText {
  Encoding encoding = Encoding::Bytes;
  // UTF-16 as UTF-8, where a surrogate without its partner keeps a three-byte
  // form of its own, so that every unit comes back as it was.
  std::string text;
  std::string strayByte;  // the odd last byte of a UTF-16 file
};

FileText DecodeFile(std::string bytes);
// The bytes of text in the form `form` was read in. False for text that form
// cannot hold (never for decoded text edited line by line).
bool EncodeFile(const FileText& form, const std::string& text, std::string* bytes);
// What a file of that form that holds nothing yet starts with: REGEDIT4 for
// bytes, version 5 with CRLF for UTF-16.
std::string NewFileTextFor(Encoding encoding);

// "HKEY_CURRENT_USER\<subKey>" as it appears between the brackets of a
// section; false for a sub key no key can have (a leading backslash, an
// empty component, a line break). One trailing backslash is ignored.
bool SectionPathFor(const char* subKey, std::string* sectionPath);

// A value name that can be written on one line.
bool IsWritableValueName(const char* name);

class Document {
 public:
  explicit Document(std::string text);

  const std::string& Text() const { return text_; }
  // The first line is "REGEDIT4" or "Windows Registry Editor Version 5.00".
  bool HasHeader() const { return hasHeader_; }

  // A key exists when a section names it or one of its sub keys, as in the
  // registry, where a key cannot exist without its parents. A section's
  // trailing backslashes name the key itself, as regedit imports them.
  bool KeyExists(const std::string& sectionPath) const;

  // The data of a value of the key (the default value for an empty name);
  // false when it is missing, deleted or damaged.
  bool FindValue(const std::string& sectionPath, const std::string& name,
                 std::string* data) const;

  // The text with a section for the key added at the end, unless it exists.
  std::string WithKey(const std::string& sectionPath) const;

  // The text with the value set to a dword: its last line is replaced in
  // place, or a new line goes after the last line of the key's last section,
  // or a new section is added.
  std::string WithDword(const std::string& sectionPath, const std::string& name,
                        uint32_t value) const;

 private:
  // Nothing is kept per line: each question walks the text again, so a file
  // of a million short lines costs no more memory than its text.
  struct Line {
    size_t begin;       // first byte
    size_t contentEnd;  // end of the line without its line break
    size_t next;        // first byte of the next line
  };
  enum class Kind { Other, Section, Value };
  // The line, or the lines of one value, being visited.
  struct Entry {
    Kind kind = Kind::Other;
    Line first{};
    Line last{};                 // hex data may continue over several lines
    std::string_view path;       // Section: between the brackets, no trailing backslash
    bool inSection = false;      // Value: false before the first section
    std::string_view section;    // Value: the path of the section it is in
    std::string name;            // Value: the unescaped name, "" for the default
    size_t dataStart = 0;        // Value: first byte after "=" and blanks
  };

  Line LineAt(size_t pos) const;
  template <typename Visit>
  void ForEachEntry(Visit visit) const;
  bool ParseValueLine(const Line& line, Entry* entry) const;
  Line DataLines(const Line& first, size_t dataStart, std::string* data) const;
  std::string LineBreak() const;
  std::string AppendSection(const std::string& sectionPath) const;

  std::string text_;
  bool hasHeader_ = false;
};

}  // namespace regfile
}  // namespace vorlash
