#!/usr/bin/env python3
"""Writes powers_of_ten.h: 10^k for k from -292 to 326 as 128-bit integers,
rounded up, with the highest bit set (10^k 2^(127 - floor(log2 10^k))). Also
checks the integer forms of the logarithms that shortest_decimal.h uses, over
every exponent a finite double has, and the quotients that it and
number_text.cpp make with one product.

    python3 text/powers_of_ten.py > text/powers_of_ten.h
"""
from fractions import Fraction
import math

K_MIN, K_MAX = -292, 326


def floor_log2(x):  # x a positive Fraction
    n = x.numerator.bit_length() - x.denominator.bit_length()
    if Fraction(2) ** n > x:
        n -= 1
    if Fraction(2) ** (n + 1) <= x:
        n += 1
    return n


def floor_log10(x):
    n = len(str(x.numerator)) - len(str(x.denominator))
    while Fraction(10) ** n > x:
        n -= 1
    while Fraction(10) ** (n + 1) <= x:
        n += 1
    return n


# floor(e log10 2) and floor(k log2 10) for the exponents met.
for e in range(-1074, 972):
    assert (e * 315653) >> 20 == floor_log10(Fraction(2) ** e), e
for k in range(K_MIN, K_MAX + 1):
    assert (k * 1741647) >> 19 == floor_log2(Fraction(10) ** k), k
# n / 100 as (n * 656) >> 16, exact division as a remainder below 656.
for n in range(0, 1001):
    assert (n * 656) >> 16 == n // 100, n
    assert (((n * 656) & 0xFFFF) < 656) == (n % 100 == 0), n
# number_text.cpp's digits: n / 10^4 for n below 10^8 as (n * m) >> 45 with
# m = ceil(2^45 / 10^4), exact while n * (m * 10^4 - 2^45) < 2^45; n / 100
# below 10^4 as (n * 5243) >> 19; n / 10 below 100 as (n * 6554) >> 16.
m = -(-2**45 // 10**4)
assert m == 0xD1B71759 and (10**8) * (m * 10**4 - 2**45) < 2**45
for n in range(0, 10**4):
    assert (n * 5243) >> 19 == n // 100, n
for n in range(0, 100):
    assert (n * 6554) >> 16 == n // 10, n

print("// Made by powers_of_ten.py; do not edit.")
print("// {high, low} of 10^k for k from %d to %d, rounded up, highest bit set." % (K_MIN, K_MAX))
print("#pragma once\n\n#include <cstdint>\n")
print("namespace pidtext::powers {\n")
print("inline constexpr int kMinK = %d;" % K_MIN)
print("inline constexpr int kMaxK = %d;" % K_MAX)
print("// clang-format off: one power a line")
print("inline constexpr std::uint64_t kTen[][2] = {")
for k in range(K_MIN, K_MAX + 1):
    x = Fraction(10) ** k
    p = math.ceil(x * Fraction(2) ** (127 - floor_log2(x)))
    assert 2**127 <= p < 2**128
    print("    {0x%016x, 0x%016x}," % (p >> 64, p & (2**64 - 1)))
print("};\n// clang-format on\n\n}  // namespace pidtext::powers")
