#!/usr/bin/env python3
"""What tools/gen_descriptors.py refuses, and how it expands rule rows, on small data files."""

import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "gen_descriptors.py")


def fnv(text):
    h = 0x811C9DC5
    for b in text.lower().encode():
        h = (h * 16777619 % 2**32) ^ b
    return h


def run(table):
    """Generates one module from the given data text; returns (exit code, stderr, header text)."""
    with tempfile.TemporaryDirectory() as tables, tempfile.TemporaryDirectory() as out:
        with open(os.path.join(tables, "Registration.txt"), "w") as f:
            f.write("Probe\n")
        with open(os.path.join(tables, "Probe.txt"), "w") as f:
            f.write(table)
        done = subprocess.run([sys.executable, GENERATOR, "--tables", tables, "--out", out],
                              capture_output=True, text=True)
        header = ""
        if os.path.exists(os.path.join(out, "Probe.h")):
            header = open(os.path.join(out, "Probe.h")).read() + open(os.path.join(out, "Probe.cpp")).read()
        return done.returncode, done.stderr, header


class Refusals(unittest.TestCase):
    def refused(self, table, words):
        code, err, _ = run(table)
        self.assertEqual(code, 1, err)
        self.assertIn("refused", err)
        for w in words:
            self.assertIn(w, err)

    def test_two_type_names_with_one_id(self):
        self.refused("type cPoint size=4\n field x int offset=0\ntype CPOINT size=4\n field y int offset=0\n",
                     ["CPOINT", "cPoint"])

    def test_field_past_the_end_of_its_record(self):
        self.refused("type cSmall size=8\n field a int offset=0\n field b float offset=6\n", ["outside", "cSmall"])

    def test_array_count_word_past_the_end(self):
        self.refused("type cList size=4\n field items array:float offset=0\n", ["outside"])

    def test_overlapping_fields(self):
        self.refused("type cPair size=8\n field a int offset=0\n field b int offset=2\n", ["overlaps"])

    def test_misaligned_field(self):
        self.refused("type cOdd size=8\n field a bool offset=0\n field b int offset=1\n", ["aligned"])

    def test_unknown_type(self):
        self.refused("type cRef size=4\n field a cNowhere offset=0\n", ["unknown type cNowhere"])

    def test_enum_field_without_table(self):
        self.refused("type cMode size=4\n field m enum offset=0\n", ["enum"])

    def test_element_size_for_a_described_type(self):
        self.refused("type cBox size=8\n field a float offset=0 count=2 elemsize=4\n", ["elemsize"])

    def test_ctype_of_another_size(self):
        self.refused("type cIn size=4\n field v int offset=0\ntype cOut size=16\n"
                     " field all cHidden offset=0 count=2 elemsize=8 ctype=cIn\n", ["ctype cIn"])

    def test_repeated_name_at_another_offset(self):
        self.refused("type cTwice size=8\n field a int offset=0\n field a int offset=2\n", ["overlaps"])

    def test_edit_flag_without_edit(self):
        self.refused("type cFlag size=4\n field a int offset=0 editflag\n", ["editflag"])

    def test_unclosed_rule_block(self):
        self.refused("type cRule size=8\nforeach X in a b\n field {X} int offset=0\n", ["foreach"])


class Expansion(unittest.TestCase):
    def test_flagged_edit_vector_instance_default_and_sized_nullable(self):
        code, err, text = run("type cBox size=24\n field min cOVVector3 offset=0\n field max cOVVector3 offset=12\n"
                              "type cHolder size=40\n"
                              " field box cBox offset=0 default={min=(-0.5,0,1);max=(2,2,2)}\n"
                              " field rank int offset=24 edit editflag\n"
                              " field door nullable:cDoor offset=28 elemsize=24\n"
                              " field mHitPoints float offset=32\n"
                              " field mbReady bool offset=36\n")
        self.assertEqual(code, 0, err)
        self.assertIn("r.mMin = {-0.5f, 0.0f, 1.0f};", text)
        self.assertIn("kFields_cHolder[1].mEditInfo->mFlag = 1;", text)
        self.assertIn("tArenaPointer<void> mDoor;", text)
        self.assertIn('"cDoor", 0x%08xu, 24,' % fnv("cDoor"), text)
        self.assertIn("float mHitPoints;", text)
        self.assertIn("bool mbReady;", text)

    def test_undescribed_elements_and_repeated_records(self):
        code, err, text = run("type cIn size=8\n field v int offset=0\n"
                              "type cOut size=40\n"
                              " field pair cHidden offset=0 count=2 elemsize=8 ctype=cIn\n"
                              " field raw cRaw offset=16 count=3 elemsize=4\n"
                              " field dup float offset=28\n field dup float offset=28\n")
        self.assertEqual(code, 0, err)
        self.assertIn("cIn mPair[2];", text)
        self.assertIn("uint8_t mRaw[12];", text)
        self.assertEqual(text.count('"dup"'), 2)
        self.assertEqual(text.count("float mDup;"), 1)
        self.assertIn('"cHidden", 0x', text)
        self.assertIn("RegisterTypeDescriptor(gcOutType, \"cOut\", 0x%08xu, kFields_cOut, 4, 40" % fnv("cOut"), text)


    def test_rule_rows_expand_in_order_with_their_index(self):
        code, err, text = run("type cRows size=24\n"
                              "foreach G,i in first second\n"
                              "  foreach F,j in lo hi\n"
                              "    field {G}_{F} float offset=8*{i}+4*{j} default=1.5\n"
                              "  end\n"
                              "end\n"
                              "  field tail int offset=16\n")
        self.assertEqual(code, 0, err)
        order = [text.index('"%s"' % n) for n in ("first_lo", "first_hi", "second_lo", "second_hi", "tail")]
        self.assertEqual(order, sorted(order))
        self.assertIn("static_assert(offsetof(cRows, mSecond_hi) == 12);", text)
        self.assertIn("static_assert(offsetof(cRows, mTail) == 16);", text)
        self.assertIn("0x3fc00000u", text)  # the bits of 1.5

    def test_rule_rows_extend_a_reference_table(self):
        code, err, text = run("foreach T in a b c\n  assetrefs gRefs {T}.Thing\nend\n")
        self.assertEqual(code, 0, err)
        self.assertIn("gRefs[3]", text)
        self.assertLess(text.index('"a.Thing"'), text.index('"c.Thing"'))


class Defaults(unittest.TestCase):
    def test_guid_with_the_empty_text_defaults_to_zero(self):
        code, err, text = run('type cIds size=8\n  field key guid offset=0 default=""\n'
                              '  field other guid offset=4 default=0x10\n')
        self.assertEqual(code, 0, err)
        self.assertIn('"key", 0x%08xu, 0, 1,\n     {0, nullptr, 0}' % fnv1("key"), text)
        self.assertIn("{0x00000010u, nullptr, 0}", text)


def fnv1(text):
    h = 0x811C9DC5
    for b in text.lower().encode():
        h = ((h * 16777619) & 0xFFFFFFFF) ^ b
    return h


if __name__ == "__main__":
    unittest.main()
