// How the program names host files in DOS form, written out here apart from
// the program's own code so that tests state what it must show.
#pragma once

#include <string>

// The text with every letter a to z in upper case.
inline std::string upper_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// An absolute host path as drive C: writes it: "C:", then the components
// joined by backslashes ("/tmp/a.txt" gives "C:\tmp\a.txt").
inline std::string dos_of(const std::string& host_path) {
  std::string dos = "C:";
  for (char c : host_path) dos += c == '/' ? '\\' : c;
  return dos;
}

// An absolute host path as the title block and "Preparing" show it: in DOS
// form, upper-cased.
inline std::string shown_path_of(const std::string& host_path) {
  return upper_ascii(dos_of(host_path));
}
