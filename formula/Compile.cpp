// SkladniaFun: scanner and two-stack operator-precedence parser. The grammar is
// walked with a loop and a count of open groups instead of recursion, so that the
// depth of a formula costs heap, never call stack; the symbols are read, the stacks
// changed and the errors raised in exactly the order the recursive reading would.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "formula/Arithmetic.h"
#include "formula/NumberValue.h"
#include "formula/Symbols.h"
#include "formula/Valfxy.h"
#include "platform/Exceptions.h"

namespace Valfxy {
namespace {

// The syntax errors, with the numbers the language gives them.
enum class SyntaxFault {
    UnknownSymbol = 1,       // a word or character the language does not have
    FractionExpected = 2,    // a "." after digits without a digit after it
    CloseExpected = 3,       // a group or a function's argument not closed
    OpenExpected = 4,        // a function name without "("
    UnexpectedEnd = 5,       // the expression ends before the text does, as in «X Y»
    ExpressionExpected = 6,  // an empty formula
    OperandExpected = 7,     // no variable, constant, function or group where one is due
};

const char* SyntaxText(SyntaxFault fault) {
    switch (fault) {
        case SyntaxFault::UnknownSymbol:
            return "Nieznany symbol";
        case SyntaxFault::FractionExpected:
            return "Oczekiwana czesc ulamkowa liczby";
        case SyntaxFault::CloseExpected:
            return "Spodziewany \")\"";
        case SyntaxFault::OpenExpected:
            return "Spodziewany \"(\"";
        case SyntaxFault::UnexpectedEnd:
            return "Nieoczekiwany koniec wyrazenia";
        case SyntaxFault::ExpressionExpected:
            return "Spodziewane wyrazenie";
        case SyntaxFault::OperandExpected:
            return "Spodziewana zmienna, stala lub funkcja";
    }
    return "";
}

// "Błąd w wyrażeniu funkcji: " in Windows-1250.
constexpr const char* kMessageHead =
    "B\xB3\xB9"
    "d w wyra\xBF"
    "eniu funkcji: ";

struct CompileState {
    explicit CompileState(std::string_view t) : text(t) { SymbolTable[0] = std::string(1, '\0'); }
    ~CompileState() {
        for (ElemDrzewa* n : OperandStack) UsunFun(n);
    }
    CompileState(const CompileState&) = delete;
    CompileState& operator=(const CompileState&) = delete;

    std::string_view text;
    std::size_t position = 1;  // 1-based; wide, so a text of any length is addressed
    std::uint8_t current = kEnd;
    std::vector<std::uint8_t> OperatorStack;
    std::vector<ElemDrzewa*> OperandStack;
    std::array<std::string, 18> SymbolTable = {"",    "(",    ")",     "+",   "-",   "-",
                                               "*",   "/",    "LN",    "ABS", "COS", "SIN",
                                               "EXP", "SQRT", "ARCTG", "PI",  "X",   "Y"};

    // The character at a 1-based position; past the text, the end marker.
    char At(std::size_t pos) const { return pos <= text.size() ? text[pos - 1] : '\0'; }
};

[[noreturn]] void SyntaxError(const CompileState& s, SyntaxFault fault) {
    std::string message = kMessageHead;
    message += SyntaxText(fault);
    message += ". Lokalizacja: ";
    message += std::to_string(s.position);
    message += " znak. ";
    throw platform::Exception(std::move(message));
}

std::string ReadSymbol(CompileState& s) {
    while (s.At(s.position) == ' ') ++s.position;
    std::string symbol;
    if (IsDigit(s.At(s.position))) return symbol;
    for (;;) {
        char c = s.At(s.position);
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        symbol += c;
        const bool last = symbol.size() == kSymbolLength || IsDelimiter(c);
        ++s.position;
        if (last || IsDelimiter(s.At(s.position))) return symbol;
    }
}

void NextToken(CompileState& s) {
    const std::string symbol = ReadSymbol(s);
    for (std::size_t i = 0; i < s.SymbolTable.size(); ++i) {
        if (symbol == s.SymbolTable[i]) {
            s.current = static_cast<std::uint8_t>(i);
            return;
        }
    }
    if (!symbol.empty()) SyntaxError(s, SyntaxFault::UnknownSymbol);
    s.current = kNumber;
}

long double ReadNumber(CompileState& s) {
    const std::size_t start = s.position;
    while (IsDigit(s.At(s.position))) ++s.position;
    if (s.At(s.position) == '.') {
        ++s.position;
        if (!IsDigit(s.At(s.position))) SyntaxError(s, SyntaxFault::FractionExpected);
        while (IsDigit(s.At(s.position))) ++s.position;
    }
    return NumberValue(s.text.substr(start - 1, s.position - start));
}

ElemDrzewa* NewNode(std::uint8_t kind, long double value, ElemDrzewa* left, ElemDrzewa* right) {
    return new ElemDrzewa{kind, value, left, right};
}

std::uint8_t Pop(std::vector<std::uint8_t>& stack) {
    const std::uint8_t top = stack.back();
    stack.pop_back();
    return top;
}

ElemDrzewa* PopNode(std::vector<ElemDrzewa*>& stack) {
    ElemDrzewa* top = stack.back();
    stack.pop_back();
    return top;
}

void Reduce(CompileState& s) {
    const std::uint8_t code = Pop(s.OperatorStack);
    ElemDrzewa* right = s.OperandStack.back();
    ElemDrzewa* left = IsBinary(code) ? s.OperandStack.end()[-2] : nullptr;
    // Made before the operands leave the stack, so that they stay owned if it fails;
    // the push after the pops needs no new room.
    ElemDrzewa* node = NewNode(code, 0, left, right);
    s.OperandStack.pop_back();
    if (left) s.OperandStack.pop_back();
    s.OperandStack.push_back(node);
}

void PushLeaf(CompileState& s, std::uint8_t kind, long double value) {
    ElemDrzewa* leaf = NewNode(kind, value, nullptr, nullptr);
    try {
        s.OperandStack.push_back(leaf);
    } catch (...) {
        delete leaf;
        throw;
    }
}

// ParseExpression, ParseOperand and ParseGroup as one loop. `openGroups` counts the
// groups whose ")" is still due: where the recursive reading would return into
// ParseGroup, the loop closes the innermost group and goes on with the operand it
// completes.
void ParseExpression(CompileState& s) {
    std::size_t openGroups = 0;
    for (;;) {
        // ParseExpression: an optional leading minus.
        if (s.current == kSub) {
            s.OperatorStack.push_back(kNeg);
            NextToken(s);
        }
        // ParseOperand, step 1: a group or a function opens a new expression.
        const std::uint8_t c = s.current;
        if (c == kOpen || (c >= kLn && c <= kArctg)) {
            if (c != kOpen) {
                s.OperatorStack.push_back(c);
                NextToken(s);
                if (s.current != kOpen) SyntaxError(s, SyntaxFault::OpenExpected);
            }
            s.OperatorStack.push_back(kOpen);
            NextToken(s);
            ++openGroups;
            continue;
        }
        if (c < kPi || c > kNumber) SyntaxError(s, SyntaxFault::OperandExpected);
        long double value = 0;
        if (c == kPi) value = arith::kPi;
        if (c == kNumber) value = ReadNumber(s);
        PushLeaf(s, c, value);
        NextToken(s);

        // ParseOperand, step 2, and the group endings it returns into.
        for (;;) {
            if (IsBinary(s.current)) {
                // The codes rise with precedence, each operator with its inverse right
                // after it: + 3, - 4, leading minus 5, * 6, / 7, functions from 8; "(" 1
                // and the end 0 lie below all. Taking - and / one lower puts them level
                // with + and *, so the loop reduces what binds as tight or tighter (the
                // operators of one level group to the left), and a leading minus waits
                // under * and / but not under + and -.
                const std::uint8_t level =
                    (s.current == kSub || s.current == kDiv) ? s.current - 1 : s.current;
                while (s.OperatorStack.back() >= level) Reduce(s);
                s.OperatorStack.push_back(s.current);
                NextToken(s);
                break;  // the next operand, without a leading minus
            }
            if (openGroups == 0) return;
            if (s.current != kClose) SyntaxError(s, SyntaxFault::CloseExpected);
            while (s.OperatorStack.back() != kOpen) Reduce(s);
            s.OperatorStack.pop_back();
            NextToken(s);
            --openGroups;
        }
        // An operand after a binary operator: no leading minus is allowed there.
        if (s.current == kSub) SyntaxError(s, SyntaxFault::OperandExpected);
    }
}

}  // namespace

void SkladniaFun(std::string_view text, ElemDrzewa*& tree) {
    CompileState s(text);
    NextToken(s);
    if (s.current == kEnd) SyntaxError(s, SyntaxFault::ExpressionExpected);
    s.OperatorStack.push_back(kEnd);
    ParseExpression(s);
    if (s.current != kEnd) SyntaxError(s, SyntaxFault::UnexpectedEnd);
    while (s.OperatorStack.back() != kEnd) Reduce(s);
    tree = PopNode(s.OperandStack);
}

}  // namespace Valfxy
