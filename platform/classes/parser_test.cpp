/*
 * Checks how TParser splits text into tokens and which texts it refuses. Tokens drains a parser
 * into "kind:text" strings, so a whole expected sequence is compared at once. The parser stands on
 * its first token once constructed, so the loop reads Token before its first NextToken.
 */
#include "platform/classes/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/exception.h"

namespace parsertest {

using classes::TParser;

// "kind:text" for each token.
std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> out;
  TParser p(text);
  for (char t = p.Token(); t != TParser::toEOF; t = p.NextToken()) {
    std::string kind = t == TParser::toSymbol    ? "id"
                       : t == TParser::toString  ? "str"
                       : t == TParser::toInteger ? "int"
                       : t == TParser::toFloat   ? "float"
                                                 : std::string(1, t);
    out.push_back(kind + ":" + std::string(p.TokenString()));
  }
  return out;
}

TEST(Parser, TokensOfEachKind) {
  EXPECT_EQ(Tokens("  Font.(Name, _x1)\t{!,Text}"),
            (std::vector<std::string>{"id:Font", ".:.", "(:(", "id:Name", ",:,", "id:_x1", "):)", "{:{", "!:!", ",:,",
                                      "id:Text", "}:}"}));
  // A minus sign joins a following digit, so -3 is one integer, but before a letter it is a token
  // of its own.
  EXPECT_EQ(Tokens("12 -3 $1F 1.5 2e3 7. -x"), (std::vector<std::string>{"int:12", "int:-3", "int:$1F", "float:1.5",
                                                                         "float:2e3", "int:7", ".:.", "-:-", "id:x"}));
  // Adjacent quoted and # parts form one string: 'a'#13'b' is a, carriage return, b.
  EXPECT_EQ(Tokens("'it''s' 'a'#13'b' #$41 ''"), (std::vector<std::string>{"str:it's", "str:a\rb", "str:A", "str:"}));
  EXPECT_EQ(Tokens(""), std::vector<std::string>{});
  TParser p("$FF");
  EXPECT_EQ(p.TokenInt(), 255);
  EXPECT_TRUE(TParser("items").TokenSymbolIs("ITEMS"));
}

TEST(Parser, MalformedTextsRaiseWithTheOffset) {
  for (const char* text : {"a 'open", "#", "#$", "#256", "b #999999999999"}) {
    try {
      Tokens(text);
      // Reached only when nothing was raised; the loop still tries the remaining texts.
      ADD_FAILURE() << text;
    } catch (const rtl::EParserError& e) {
      EXPECT_NE(std::string(e.Message()).find("at offset"), std::string::npos) << e.Message().c_str();
    }
  }
  EXPECT_THROW(TParser("99999999999999999999").TokenInt(), rtl::EParserError);
}

}  // namespace parsertest
