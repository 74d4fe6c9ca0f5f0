#!/usr/bin/env python3
# Expected values of the geometry bake tests: model type ids (FNV-1 of the lower-case names)
# and the hash of a draw batch's override set (FNV-1 over each item's 16-bit id, low byte
# first, then its data bytes).
import struct

def fnv1(data, h=0x811C9DC5):
    for b in data:
        h = (h * 0x01000193) & 0xFFFFFFFF
        h ^= b
    return h

for name in ["VehicleMilitaryAir", "VehicleEconomicWater", "VehicleHarvester", "BuildingEntertainment",
             "BuildingHouse"]:
    print(f"{name}: 0x{fnv1(name.lower().encode()):08X}")

# The override set of a material object whose 530 is the colours f1 and f2: its 528 and 575
# items and its hash.
def override_set(f1, f2):
    item528 = bytes([2, 0, 0, 0]) + struct.pack("<4f", f2[3], f1[3], 1.0, 0.3)
    item575 = struct.pack("<8f", f1[0], f1[1], f1[2], 1.0, f2[0], f2[1], f2[2], 1.0)
    h = 0x811C9DC5
    for ident, data in [(528, item528), (575, item575)]:
        h = fnv1(struct.pack("<H", ident), h)
        h = fnv1(data, h)
    return item528, item575, h

# A material object with 530 = F1 (0.25, 0.5, 0.75, 0.125), F2 (1, 2, 3, 4); the sample
# building's walls: their material object's 530 is the colour (0.75, 0.375, 0.25, 1) and the
# shade (0.5, 0.25, 0.125, 0.5).
for name, f1, f2 in [("", (0.25, 0.5, 0.75, 0.125), (1.0, 2.0, 3.0, 4.0)),
                     ("walls ", (0.75, 0.375, 0.25, 1.0), (0.5, 0.25, 0.125, 0.5))]:
    item528, item575, h = override_set(f1, f2)
    print(f"{name}override set: 0x{h:08X}")
    print(f"{name}528:", item528.hex())
    print(f"{name}575:", item575.hex())
