// The layout text as a tree, before any component exists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tk::layout {

struct TValue {
  enum class TKind { Integer, Text, Word } Kind = TKind::Word;
  long long Integer = 0;
  std::string Text;  // the text, or the word
};

struct TSetting {
  std::string Name;
  std::vector<TValue> Values;
  int Line = 0;
};

struct TNode {
  std::string Kind;
  std::string Name;
  int Line = 0;
  std::vector<TSetting> Settings;
  std::vector<TNode> Children;
};

// One root component, closed by "end", and nothing after it.
bool Parse(std::string_view text, TNode& root, std::string& error);

// Sets the error to "layout line N: message" and answers false, for returning at once.
bool Fail(std::string& error, int line, const std::string& message);

}  // namespace tk::layout
