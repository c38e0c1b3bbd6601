"""quadint's formula language read as a Python function of (x, y), for the scripts of
this folder: in mpmath (references) or in doubles (scipy's comparison runs), so both
integrate the very text the console is given.

The language (X, Y, PI, decimal numbers without exponent, + - * /, a leading minus,
parentheses, LN ABS COS SIN EXP SQRT ARCTG) maps onto Python's own expression grammar:
Python's unary minus binds tighter than * and / where quadint's binds looser, but
-(a*b) and (-a)*b are the same number in IEEE and in mpmath arithmetic, so the
translation keeps the structure of the text and only renames. Each number becomes the
module's conversion of its decimal text (mpmath.mpf('0.3'), not the double 0.3).
"""

import math
import re

_TOKEN = re.compile(r"\s*(?:(\d+\.?\d*|\.\d+)|([A-Za-z]+)|([-+*/()]))")
_NAMES = {"X": "x", "Y": "y", "PI": "_pi", "LN": "_ln", "ABS": "_abs", "COS": "_cos",
          "SIN": "_sin", "EXP": "_exp", "SQRT": "_sqrt", "ARCTG": "_atan"}


def _python_text(formula, numbers):
    """The Python text of formula; numbers collects the decimal texts, named _n0, _n1..."""
    out, pos = [], 0
    text = formula.rstrip()
    while pos < len(text):
        m = _TOKEN.match(text, pos)
        if not m:
            raise ValueError(f"cannot read {formula!r} at {pos}")
        number, name, op = m.groups()
        if number is not None:
            out.append(f"_n{len(numbers)}")
            numbers.append(number)
        elif name is not None:
            key = name.upper()
            if key not in _NAMES:
                raise ValueError(f"unknown name {name!r} in {formula!r}")
            out.append(_NAMES[key])
        else:
            out.append(op)
        pos = m.end()
    return " ".join(out)


def _namespace(module):
    if module == "mpmath":
        import mpmath as mp

        return {"_num": mp.mpf, "_pi": mp.pi, "_ln": mp.log, "_abs": abs, "_cos": mp.cos,
                "_sin": mp.sin, "_exp": mp.exp, "_sqrt": mp.sqrt, "_atan": mp.atan}
    # Doubles: math's functions raise on a logarithm or root of a negative number and on
    # a division by zero, as quadint does.
    return {"_num": float, "_pi": math.pi, "_ln": math.log, "_abs": abs, "_cos": math.cos,
            "_sin": math.sin, "_exp": math.exp, "_sqrt": math.sqrt, "_atan": math.atan}


def compile_formula(formula, module="math"):
    """f(x, y) for formula, with module 'math' (doubles) or 'mpmath' (its numbers made
    at the precision current when it is compiled)."""
    ns = _namespace(module)
    numbers = []
    code = compile(f"lambda x, y: {_python_text(formula, numbers)}", "<formula>", "eval")
    ns.update({f"_n{k}": ns["_num"](text) for k, text in enumerate(numbers)})
    return eval(code, {"__builtins__": {}, **ns})  # noqa: S307 - text checked token by token
