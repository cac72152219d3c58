/*
 * Splits a command string into words with a small state machine over its characters, and splits a
 * bar-separated file filter into description and pattern pairs. The splitter builds the current
 * word and keeps a flag for whether a word has begun. It returns false on an unterminated quote or
 * a trailing backslash. The filter parser first cuts the string at every bar, then pairs the
 * pieces.
 */
#include "system/command_line.h"

#include <utility>

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}  // namespace

// Words finished before an error stay in `words` when false is returned.
bool system_split_command_line(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  // Separates "no word yet" from "empty word": for "" it becomes true while word stays empty, so
  // the final push adds "".
  bool in_word = false;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    char c = line[i];
    if (is_blank(c)) {
      if (in_word) {
        words.push_back(word);
        word.clear();
        in_word = false;
      }
      ++i;
    } else if (c == '\'') {
      size_t end = line.find('\'', i + 1);
      if (end == std::string::npos) return false;
      // Appends only the text between the quotes: for 'ab' at i=0, end=3, two characters from
      // index 1.
      word.append(line, i + 1, end - i - 1);
      in_word = true;
      i = end + 1;
    } else if (c == '"') {
      in_word = true;
      ++i;
      for (;;) {
        if (i >= n) return false;
        char d = line[i];
        if (d == '"') {
          ++i;
          break;
        }
        // Only these four characters are escaped inside double quotes, so "\n" keeps both the
        // backslash and the n.
        if (d == '\\' && i + 1 < n &&
            (line[i + 1] == '"' || line[i + 1] == '\\' || line[i + 1] == '$' || line[i + 1] == '`')) {
          word += line[i + 1];
          i += 2;
        } else {
          word += d;
          ++i;
        }
      }
    } else if (c == '\\') {
      if (i + 1 >= n) return false;
      word += line[i + 1];
      in_word = true;
      i += 2;
    } else {
      word += c;
      in_word = true;
      ++i;
    }
  }
  if (in_word) words.push_back(word);
  return true;
}

std::vector<PlatformFileFilter> system_parse_file_filter(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= makes an empty filter or a trailing bar give a final empty part, so "a|" gives "a" and
  // "".
  while (start <= filter.size()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string::npos) bar = filter.size();
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<PlatformFileFilter> filters;
  // With an odd count the last part is dropped, so "a|*.x|b" gives one filter.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    PlatformFileFilter f;
    f.description = parts[i];
    const std::string& patterns = parts[i + 1];
    size_t from = 0;
    while (from <= patterns.size()) {
      size_t semi = patterns.find(';', from);
      if (semi == std::string::npos) semi = patterns.size();
      f.patterns.push_back(patterns.substr(from, semi - from));
      from = semi + 1;
    }
    filters.push_back(std::move(f));
  }
  return filters;
}
