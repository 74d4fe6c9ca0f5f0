#!/usr/bin/python3
"""Loads a COLLADA document with pycollada, strictly (every warning an error), and prints what
the export's tests compare, one line each:
  joints <joint names of the skin>
  influences <per vertex: joint:weight pairs joined by ',', vertices joined by ' '; '-' for none>
  triangles <triangle count of every triangle list, in document order>
  nodes <the joint node ids under sroot, depth first>
  materials <material ids>
  images <image file names>
"""
import sys

import collada


def node_ids(node, out):
    for child in getattr(node, "children", []):
        if isinstance(child, collada.scene.Node):
            out.append(child.id)
            node_ids(child, out)


def main(path):
    document = collada.Collada(path, ignore=[])
    skin = document.controllers[0]
    names = [str(n) for n in skin.weight_joints]
    print("joints " + " ".join(names))
    weights = skin.weights.data.reshape(-1)
    vertices = []
    for joints, slots in zip(skin.joint_index, skin.weight_index):
        pairs = ["%d:%.4f" % (j, weights[w]) for j, w in zip(joints, slots)]
        vertices.append(",".join(pairs) if pairs else "-")
    print("influences " + " ".join(vertices))
    geometry = document.geometries[0]
    print("triangles " + " ".join(str(len(p)) for p in geometry.primitives))
    ids = []
    for node in document.scenes[0].nodes:
        if node.id == "sroot":
            node_ids(node, ids)
    print("nodes " + " ".join(ids))
    print("materials " + " ".join(m.id for m in document.materials))
    print("images " + " ".join(i.path for i in document.images))


if __name__ == "__main__":
    main(sys.argv[1])
