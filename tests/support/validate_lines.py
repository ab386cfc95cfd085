"""Validates every line of a JSON Lines file against a JSON Schema.

  validate_lines.py SCHEMA FILE

Prints one line for each line of FILE that is refused (the first 20 at
most): the file, the line number, where in the object and why. Exit status
0 when every line conforms, 1 when one does not, 2 when a file cannot be
read or the schema itself is not a valid schema.
"""
import json
import sys

from jsonschema import Draft202012Validator
from jsonschema.exceptions import best_match

MAX_REPORTED = 20


def no_constant(name):
    # Python reads NaN and Infinity, which JSON has not: the game writes null.
    raise ValueError(f"{name} is not JSON")


def main():
    if len(sys.argv) != 3:
        print("usage: validate_lines.py SCHEMA FILE", file=sys.stderr)
        return 2
    schema_path, lines_path = sys.argv[1], sys.argv[2]
    try:
        with open(schema_path, encoding="utf-8") as f:
            schema = json.load(f)
        Draft202012Validator.check_schema(schema)
        with open(lines_path, encoding="utf-8") as f:
            lines = f.read().split("\n")
    except (OSError, ValueError) as e:
        print(f"{sys.argv[0]}: {e}", file=sys.stderr)
        return 2
    except Exception as e:  # a schema that is not a schema
        print(f"{schema_path}: {e}", file=sys.stderr)
        return 2

    if lines and lines[-1] == "":
        lines.pop()  # the newline that ends the last line
    validator = Draft202012Validator(schema)
    refused = 0
    for number, text in enumerate(lines, 1):
        try:
            instance = json.loads(text, parse_constant=no_constant)
        except ValueError as e:
            problem = f"not JSON: {e}"
        else:
            error = best_match(validator.iter_errors(instance))
            if error is None:
                continue
            where = "/".join(str(p) for p in error.absolute_path) or "the object"
            problem = f"{where}: {error.message}"
        refused += 1
        if refused <= MAX_REPORTED:
            print(f"{lines_path}:{number}: {problem}")
    if refused > MAX_REPORTED:
        print(f"{lines_path}: {refused - MAX_REPORTED} more lines refused")
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main())
