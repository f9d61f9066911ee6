/*
 * Turns layout text into a tree in two stages, without knowing which kinds or settings exist.
 * Parse cuts the text into lines, Tokenize cuts a line into tokens, and the shape of the token
 * list decides whether the line opens a component, closes one or adds a setting. A stack of open
 * components carries the nesting from line to line. The first error ends the work: Fail fills in
 * the message and its false goes straight up to the caller.
 */
#include "LayoutSyntax.h"

#include <cctype>
#include <limits>

namespace tk::layout {

namespace {

// Nesting deeper than this is no window layout; the bound keeps a hostile text from
// exhausting the stack while the tree is built and walked.
constexpr std::size_t kMaxDepth = 32;

// The minus belongs to words so that "-5" stays one token, and the dot so that "Font.Name" does.
// The cast matters because isalnum is undefined for negative char values.
bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
}

struct TToken {
  enum class TKind { Word, Integer, Text, Equals } Kind;
  std::string Text;
  long long Integer = 0;
};

// Decimal numbers are ints; hexadecimal ones may use all 32 bits (colours).
bool ParseInteger(std::string_view digits, int base, bool negative, long long& out) {
  if (digits.empty()) return false;
  long long value = 0;
  for (char c : digits) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    value = value * base + digit;
    // Checking after each digit keeps value within 32 bits before the next multiplication, so no
    // length of input can overflow the long long.
    if (value > 0xFFFFFFFFll) return false;
  }
  // The extra one lets -2147483648 through while 2147483648 is refused; $FFFFFFFF is accepted and
  // comes out as 4294967295, which does not fit an int.
  long long limit = base == 16 ? 0xFFFFFFFFll : std::numeric_limits<int>::max() + (negative ? 1ll : 0ll);
  if (value > limit) return false;
  out = negative ? -value : value;
  return true;
}

bool Tokenize(std::string_view line, int number, std::vector<TToken>& tokens, std::string& error) {
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // Parse splits at line feeds only, so the carriage return of a Windows line ending is skipped
    // here as a blank.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '=') {
      tokens.push_back({TToken::TKind::Equals, "=", 0});
      ++i;
    } else if (c == '"') {
      std::string text;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\') {
          // The bound is tested first, since the backslash may be the last character of the line.
          if (i >= line.size() || (line[i] != '"' && line[i] != '\\'))
            return Fail(error, number, "unknown escape in text (only \\\" and \\\\)");
          d = line[i++];
        }
        text += d;
      }
      if (!closed) return Fail(error, number, "text without its closing quote");
      tokens.push_back({TToken::TKind::Text, std::move(text), 0});
    } else if (IsWordChar(c) || c == '$') {
      std::size_t start = i++;
      while (i < line.size() && IsWordChar(line[i])) ++i;
      std::string_view word = line.substr(start, i - start);
      bool negative = word[0] == '-';
      std::string_view body = negative ? word.substr(1) : word;
      long long value = 0;
      // Whatever starts with a digit must be a number to its end, so a name such as 2Knobs is an
      // error and not a word.
      bool numeric = !body.empty() && (std::isdigit(static_cast<unsigned char>(body[0])) || body[0] == '$');
      if (numeric) {
        bool ok;
        if (body[0] == '$') ok = ParseInteger(body.substr(1), 16, negative, value);
        else if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) ok = ParseInteger(body.substr(2), 16, negative, value);
        else ok = ParseInteger(body, 10, negative, value);
        if (!ok) return Fail(error, number, "bad number '" + std::string(word) + "'");
        tokens.push_back({TToken::TKind::Integer, std::string(word), value});
      } else if (negative) {
        return Fail(error, number, "bad number '" + std::string(word) + "'");
      } else {
        tokens.push_back({TToken::TKind::Word, std::string(word), 0});
      }
    } else {
      return Fail(error, number, std::string("unexpected character '") + c + "'");
    }
  }
  return true;
}

}  // namespace

bool Fail(std::string& error, int line, const std::string& message) {
  error = "layout line " + std::to_string(line) + ": " + message;
  return false;
}

bool Parse(std::string_view text, TNode& root, std::string& error) {
  // These pointers stay valid although Children may reallocate: a component is added only to the
  // innermost open one, whose earlier children are closed and off the stack by then.
  std::vector<TNode*> open;
  bool haveRoot = false;
  int number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    std::vector<TToken> tokens;
    if (!Tokenize(line, number, tokens, error)) return false;
    if (tokens.empty()) continue;
    if (tokens.size() == 1 && tokens[0].Kind == TToken::TKind::Word && tokens[0].Text == "end") {
      if (open.empty()) return Fail(error, number, "'end' without a component");
      open.pop_back();
      continue;
    }
    if (tokens.size() >= 2 && tokens[0].Kind == TToken::TKind::Word && tokens[1].Kind == TToken::TKind::Equals) {
      if (open.empty()) return Fail(error, number, "setting '" + tokens[0].Text + "' outside a component");
      TSetting setting{tokens[0].Text, {}, number};
      for (std::size_t i = 2; i < tokens.size(); ++i) {
        const TToken& t = tokens[i];
        if (t.Kind == TToken::TKind::Equals) return Fail(error, number, "a second '=' in a setting");
        TValue value;
        value.Kind = t.Kind == TToken::TKind::Integer ? TValue::TKind::Integer
                     : t.Kind == TToken::TKind::Text  ? TValue::TKind::Text
                                                      : TValue::TKind::Word;
        // Text keeps the spelling of a number too: $10 gives Integer 16 and Text "$10".
        value.Integer = t.Integer;
        value.Text = t.Text;
        setting.Values.push_back(std::move(value));
      }
      if (setting.Values.empty()) return Fail(error, number, "setting '" + setting.Name + "' without a value");
      open.back()->Settings.push_back(std::move(setting));
      continue;
    }
    if (tokens.size() == 2 && tokens[0].Kind == TToken::TKind::Word && tokens[1].Kind == TToken::TKind::Word) {
      TNode node{tokens[0].Text, tokens[1].Text, number, {}, {}};
      if (open.empty()) {
        if (haveRoot) return Fail(error, number, "a second root component '" + node.Name + "'");
        // The caller's root is filled directly, so after a later error it holds a partly built
        // tree.
        root = std::move(node);
        haveRoot = true;
        open.push_back(&root);
      } else {
        // The root counts as well: with 32 components open, a 33rd is refused.
        if (open.size() >= kMaxDepth) return Fail(error, number, "components nested too deep");
        open.back()->Children.push_back(std::move(node));
        open.push_back(&open.back()->Children.back());
      }
      continue;
    }
    return Fail(error, number, "expected 'Kind Name', 'Setting = value' or 'end'");
  }
  if (!haveRoot) return Fail(error, number, "no component");
  if (!open.empty()) return Fail(error, number, "'" + open.back()->Name + "' has no 'end'");
  return true;
}

}  // namespace tk::layout
