#!/usr/bin/env python3
"""Writes the font engine's test faces into the folder named on the command line."""
import sys
from pathlib import Path


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)


if __name__ == "__main__":
    main()
