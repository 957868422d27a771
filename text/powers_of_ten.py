#!/usr/bin/env python3
"""Writes powers_of_ten.h: 10^-k for k in [-324, 292] as 126-bit integers g
with 2^125 <= g < 2^126 and 10^-k = beta * 2^r, g = floor(beta) + 1, split
into g1 = g >> 63 and g0 = g & (2^63 - 1). Also checks the integer forms of
the logarithms that shortest_decimal.cpp uses over the exponents it meets.

    python3 text/powers_of_ten.py > text/powers_of_ten.h
"""
from fractions import Fraction
import math

K_MIN, K_MAX = -324, 292


def floor_log2(x):  # x a positive Fraction
    n = x.numerator.bit_length() - x.denominator.bit_length()
    return n if Fraction(2) ** n <= x else n - 1


def floor_log10(x):
    n = len(str(x.numerator)) - len(str(x.denominator))
    while Fraction(10) ** n > x:
        n -= 1
    while Fraction(10) ** (n + 1) <= x:
        n += 1
    return n


# floor(q log10 2), floor(q log10 2 + log10 3/4), floor(e log2 10).
for q in range(-1100, 1000):
    assert (q * 661971961083) >> 41 == floor_log10(Fraction(2) ** q), q
    assert (q * 661971961083 - 274743187321) >> 41 == floor_log10(Fraction(3, 4) * Fraction(2) ** q), q
for e in range(-400, 400):
    assert (e * 913124641741) >> 38 == floor_log2(Fraction(10) ** e), e

print("// Made by powers_of_ten.py; do not edit.")
print("// {g1, g0} of 10^-k for k from %d to %d." % (K_MIN, K_MAX))
print("#pragma once\n\n#include <cstdint>\n")
print("namespace pidtext::powers {\n")
print("inline constexpr int kMinK = %d;" % K_MIN)
print("inline constexpr int kMaxK = %d;" % K_MAX)
print("inline constexpr std::uint64_t kG[][2] = {")
for k in range(K_MIN, K_MAX + 1):
    x = Fraction(10) ** -k
    r = floor_log2(x) - 125
    g = math.floor(x / Fraction(2) ** r) + 1
    assert 2**125 <= g < 2**126
    print("    {0x%016x, 0x%016x}," % (g >> 63, g & (2**63 - 1)))
print("};\n\n}  // namespace pidtext::powers")
