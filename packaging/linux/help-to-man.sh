#!/usr/bin/env bash
# Usage: help-to-man.sh <program> <version> <summary> <output.1>
#
# Writes the manual page of a command-line tool (section 1) from its own --help, so that the
# page always names the options the program has. The help is read as the render tool writes
# it: a "Usage:" line, paragraphs, an "Options" paragraph whose lines are "  LEFT  meaning"
# (two spaces in, LEFT the flags and their value names) with continuation lines indented
# further, and a closing "Exit status:" paragraph.
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 <program> <version> <summary> <output.1>" >&2
  exit 2
fi
program=$1 version=$2 summary=$3 output=$4
name=$(basename "$program")

help=$("$program" --help)
{
  printf '.TH %s 1 "" "%s %s" "User Commands"\n' "$(tr '[:lower:]' '[:upper:]' <<<"$name")" \
    "$name" "$version"
  printf '.SH NAME\n%s \\- %s\n' "$(sed 's/-/\\-/g' <<<"$name")" "$summary"
  awk '
    # Roff text: backslashes and minus signs escaped, no line read as a request.
    function roff(text) {
      gsub(/\\/, "\\e", text)
      gsub(/-/, "\\-", text)
      if (text ~ /^[.\047]/) text = "\\&" text
      return text
    }
    # "--room AMOUNT" -> flags in bold, value names in italics.
    function flags(left,    n, words, i, out, word, comma) {
      n = split(left, words, " ")
      out = ""
      for (i = 1; i <= n; i++) {
        word = words[i]
        comma = sub(/,$/, "", word) ? "," : ""
        out = out (i > 1 ? " " : "") (word ~ /^-/ ? "\\fB" : "\\fI") roff(word) "\\fR" comma
      }
      return out
    }
    NR == 1 && sub(/^Usage: */, "") {
      print ".SH SYNOPSIS"
      print roff($0)
      print ".SH DESCRIPTION"
      section = "description"; paragraph = 0; getline
      next
    }
    /^$/ { paragraph = 1; next }
    /^Options/ { print ".SH OPTIONS"; print roff($0); section = "options"; paragraph = 0; next }
    /^Exit status:/ {
      print ".SH EXIT STATUS"
      sub(/^Exit status: */, "")
      print roff($0)
      section = "exit"; paragraph = 0
      next
    }
    section == "options" && /^  -/ {
      rest = substr($0, 3)
      cut = index(rest, "  ")
      left = cut ? substr(rest, 1, cut - 1) : rest
      right = cut ? substr(rest, cut) : ""
      sub(/^ +/, "", right)
      print ".TP"
      print flags(left)
      if (right != "") print roff(right)
      last = right
      next
    }
    {
      if (paragraph) print ".PP"
      paragraph = 0
      line = $0
      sub(/^ +/, "", line)
      # An option whose first line closes with "(default ...)" says what it does on a line
      # of its own.
      if (section == "options" && last ~ /\)$/) print ".br"
      print roff(line)
      last = line
    }
  ' <<<"$help"
} >"$output.tmp"
mv "$output.tmp" "$output"
