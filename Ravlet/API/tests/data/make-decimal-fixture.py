#!/usr/bin/env python3
# Writes decimal-arithmetic.txt: "<a> <op> <b> = <result>" for every pair of
# operands and operation, computed with Python's decimal module at 38
# significant digits, halves rounded away from zero. Run once; the output is
# kept beside this script.
import decimal
import itertools

operands = ["0", "1", "-1", "0.1", "0.2", "3", "7", "-2.5", "2.5", "-3.5", "123.456",
            "12345678901234567890.123456789", "99999999999999999999999999999999999999",
            "0.000000000000000000001", "1e20", "-7.25e-5", "0.3333333333333333333333333333333333333"]
context = decimal.Context(prec=38, rounding=decimal.ROUND_HALF_UP, Emin=-999, Emax=999)
operations = {"add": context.add, "subtract": context.subtract, "multiply": context.multiply, "divide": context.divide}

def text(d):
    t = format(d.normalize(context), "f")
    return "0" if t in ("-0", "0") else t

with open("decimal-arithmetic.txt", "w") as out:
    for a, b in itertools.product(operands, repeat=2):
        for name, op in operations.items():
            if name == "divide" and decimal.Decimal(b) == 0:
                continue
            out.write(f"{a} {name} {b} = {text(op(decimal.Decimal(a), decimal.Decimal(b)))}\n")
