"""quadint's errors. Each one's str() is the text the window's message box and
quadint-cli show for the same fault."""

import builtins


class Error(Exception):
    """Base class of quadint's own errors."""

    __module__ = "quadint"


class SyntaxError(Error, builtins.SyntaxError):
    """The formula does not compile.

    ``msg`` is the compiler's own message in Polish, which names the fault and the
    position, e.g. 'Błąd w wyrażeniu funkcji: Spodziewany ")". Lokalizacja: 4 znak. ';
    ``position`` (also ``offset``) is that position, counted in characters from 1;
    ``text`` is the formula. Uncaught, it prints the formula with a caret under the
    position.
    """

    __module__ = "quadint"

    def __init__(self, message, formula=None, position=None):
        super().__init__(message, ("<formula>", 1, position, formula))
        self.position = position

    def __str__(self):
        return self.msg

    def __reduce__(self):
        return (type(self), (self.msg, self.text, self.position))


class RegionError(Error, ValueError):
    """The corners are not in order around B: two sides of the quadrilateral cross or
    touch, e.g. 'The corners are not in order around B: its sides P1P2 and P3P4 cross.'"""

    __module__ = "quadint"


class FloatingPointError(Error, builtins.FloatingPointError):
    """The formula's arithmetic failed: 'Invalid floating point operation.', 'Floating
    point division by zero.' or 'Floating point overflow.'.

    ``point`` is the (x, y) where a Formula call failed; None when an integration
    failed (at its first faulty node, as the window's integration fails).
    """

    __module__ = "quadint"

    def __init__(self, message, point=None):
        super().__init__(message)
        self.point = point

    def __reduce__(self):
        return (type(self), (self.args[0], self.point))


class NoIntegralError(Error, ArithmeticError):
    """A proof (prove=True) found f undefined on part of B, or maybe unbounded inside it,
    so that the integral may not exist; the message says where, e.g. 'f may be unbounded
    or undefined near x = 0.3, y = 0: there a divisor comes near 0 on every cell down to
    the smallest, so the integral may not exist'."""

    __module__ = "quadint"
