# Doxygen's input filter for the public headers (INPUT_FILTER in docs/Doxyfile.in). The headers
# are documented with plain // comments; this filter hands them to Doxygen as documentation
# without a header having to change:
# - the first comment block of a file documents the file;
# - a comment block directly above a declaration documents it; a block followed by a blank line,
#   a preprocessor line, an access label or a closing brace stays a plain comment;
# - a comment after a declaration, on its line, documents that declaration;
# - comments inside function bodies stay plain comments;
# - within a documenting block, an indented run after an empty comment line or after a line that
#   ends in ':' is an example and is shown as code;
# - characters that Doxygen would read as commands or markup are escaped, except inside `code`.
# Every input line gives exactly one output line, so Doxygen's messages name the headers' lines.
# POSIX awk only (mawk, gawk, busybox).

{ line[NR] = $0 }

END {
  depth = 0
  statement = ""
  in_preprocessor = 0
  seen_code = 0
  i = 1
  while (i <= NR) {
    if (IsCommentOnly(line[i])) {
      j = i
      while (j + 1 <= NR && IsCommentOnly(line[j + 1])) j++
      if (!seen_code) {
        EmitBlock(i, j, "file")
      } else if (InBody() || !Documents(j + 1)) {
        for (k = i; k <= j; k++) print line[k]
      } else {
        EmitBlock(i, j, "")
      }
      i = j + 1
      continue
    }
    print CodeLine(line[i])
    i++
  }
}

function IsCommentOnly(s) { return s ~ /^[ \t]*\/\// }

function Trim(s) {
  sub(/^[ \t]+/, "", s)
  sub(/[ \t]+$/, "", s)
  return s
}

function InBody() { return depth > 0 && kind[depth] == "body" }

# Whether the line after a comment block is a declaration that the block documents.
function Documents(n, s) {
  if (n > NR) return 0
  s = Trim(line[n])
  if (s == "" || s ~ /^#/ || s ~ /^}/) return 0
  if (s ~ /^(public|protected|private)[ \t]*:/) return 0
  return 1
}

# The text of a comment line after its "//".
function CommentText(s) {
  sub(/^[ \t]*\/\//, "", s)
  return s
}

function Indent(s) {
  match(s, /^[ \t]*/)
  return substr(s, 1, RLENGTH)
}

# An example line: indented by three blanks or more after the "//", not a nested list item.
function IsExampleLine(text, t) {
  t = Trim(text)
  return text ~ /^   / && t != "" && t !~ /^- /
}

# Whether an example may start after this comment text: an empty line, or a line of prose (not a
# list item, not itself indented) that ends in ':'.
function OpensExample(text, t) {
  t = Trim(text)
  if (t == "") return 1
  return t ~ /:$/ && t !~ /^- / && text !~ /^   /
}

function EmitBlock(first, last, mode, k, text, out, in_code, prefix) {
  in_code = 0
  for (k = first; k <= last; k++) {
    text = CommentText(line[k])
    prefix = Indent(line[k]) "///"
    if (!in_code && IsExampleLine(text) && k > first && OpensExample(CommentText(line[k - 1]))) {
      # The line before opens the example: its output gets "@code" added.
      out[k - 1] = out[k - 1] " @code"
      in_code = 1
    }
    if (in_code && !IsExampleLine(text)) {
      in_code = 0
      if (Trim(text) == "") {
        out[k] = prefix " @endcode"
      } else {
        out[k] = prefix " @endcode" Escape(text)
      }
      continue
    }
    out[k] = in_code ? prefix text : prefix Escape(text)
  }
  if (in_code) out[last] = out[last] " @endcode"
  if (mode == "file") out[last] = out[last] " @file"
  for (k = first; k <= last; k++) print out[k]
}

# Escapes Doxygen's command and markup characters outside `code` spans.
function Escape(s, out, c, n, p, quoted) {
  out = ""
  quoted = 0
  n = length(s)
  for (p = 1; p <= n; p++) {
    c = substr(s, p, 1)
    if (c == "`") quoted = !quoted
    if (!quoted && index("\\<>%#@&", c) > 0) out = out "\\"
    out = out c
    # "Array<T>::Find" would ask for a link to a global "::Find".
    if (!quoted && c == ">" && substr(s, p + 1, 2) == "::") {
      out = out "\\::"
      p += 2
    }
  }
  return out
}

# A code line: braces update the scope stack, and a comment after a declaration outside function
# bodies documents it.
function CodeLine(s, n, p, c, q, code, comment, t, out) {
  t = Trim(s)
  if (in_preprocessor || t ~ /^#/) {
    in_preprocessor = (t ~ /\\$/)
    return s
  }
  if (t == "") return s
  seen_code = 1
  n = length(s)
  code = s
  comment = ""
  for (p = 1; p <= n; p++) {
    c = substr(s, p, 1)
    if (c == "\"" || c == "'") {
      # Skip the literal, escapes included.
      for (q = p + 1; q <= n; q++) {
        if (substr(s, q, 1) == "\\") { q++; continue }
        if (substr(s, q, 1) == c) break
      }
      statement = statement " "
      p = q
      continue
    }
    if (c == "/" && substr(s, p + 1, 1) == "/") {
      code = substr(s, 1, p - 1)
      comment = substr(s, p + 2)
      break
    }
    if (c == "{") {
      Open()
    } else if (c == "}") {
      if (depth > 0) depth--
      statement = ""
    } else if (c == ";") {
      statement = ""
    } else {
      statement = statement c
    }
  }
  statement = statement " "
  if (comment == "") return s
  # The comment belongs to the line's code; it documents only a declaration outside bodies. A
  # line that closed a body (a one-line inline function) is judged at the scope it returned to.
  t = Trim(code)
  if (InBody() || t ~ /^(public|protected|private)[ \t]*:/ || t ~ /^[{}]+;?$/) return s
  return code "///<" Escape(comment)
}

# An opening brace: a scope (namespace, class, struct, union, enumeration) when the statement it
# opens names one, otherwise a body (a function's, an initialiser's). Everything inside a body is
# body.
function Open(t) {
  if (InBody()) {
    depth++
    kind[depth] = "body"
    statement = ""
    return
  }
  t = statement
  # Template parameter lists name "class" too: drop them first.
  while (gsub(/<[^<>]*>/, "", t) > 0) {}
  depth++
  if (t ~ /(^|[^A-Za-z0-9_])(namespace|class|struct|union|enum)([^A-Za-z0-9_]|$)/) {
    kind[depth] = "scope"
  } else {
    kind[depth] = "body"
  }
  statement = ""
}
