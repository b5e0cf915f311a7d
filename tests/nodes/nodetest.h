/*
 * nodetest.h -- what the node builder tests share: running one build the
 * way the saver does, the built structures as the bytes of the SEGS,
 * SSECTORS and NODES entries, and the structural validator.
 */
#ifndef ZAL_NODES_NODETEST_H
#define ZAL_NODES_NODETEST_H

#include "objects/fixture.h"
#include "objects/screen.h"
#include "nodes/nodes.h"
#include "display/gfx.h"
#include "memory/memory_testing.h"
#include "wad/wads.h"
#include "level/levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

/* The three entries of one build, as the level file holds them. */
struct BuiltEntries {
    std::string segs, ssectors, nodes, vertexes;
    bool operator==(const BuiltEntries &o) const
    {
        return segs == o.segs && ssectors == o.ssectors && nodes == o.nodes
               && vertexes == o.vertexes;
    }
};

inline void Put16(std::string &out, int v)
{
    out.push_back((char)(v & 0xFF));
    out.push_back((char)((v >> 8) & 0xFF));
}

/* Writes the subtree in post-order, numbering its Nodes from *count. */
inline int WriteNodeTree(std::string &out, Node *node, int *count)
{
    int right = (uint16_t)node->right_child, left = (uint16_t)node->left_child;
    if (node->right_node)
        right = WriteNodeTree(out, node->right_node, count);
    if (node->left_node)
        left = WriteNodeTree(out, node->left_node, count);
    for (int v : {node->x, node->y, node->dx, node->dy})
        Put16(out, v);
    for (const NodeBox *b : {&node->right_box, &node->left_box})
        for (int v : {b->max_y, b->min_y, b->min_x, b->max_x})
            Put16(out, v);
    Put16(out, right);
    Put16(out, left);
    return (*count)++;
}

/* The entries of the chains and the tree, with the level's Vertices. */
inline BuiltEntries Entries(Node *root)
{
    BuiltEntries e;
    for (Seg *s = Segs; s; s = s->next)
        for (int v : {s->start_vertex, s->end_vertex, s->angle, s->linedef,
                      s->flip, s->dist})
            Put16(e.segs, v);
    for (SSector *ss = SSectors; ss; ss = ss->next) {
        Put16(e.ssectors, ss->num_segs);
        Put16(e.ssectors, ss->first_seg);
    }
    int count = 0;
    if (root)
        WriteNodeTree(e.nodes, root, &count);
    ObjectsNeeded(KIND_VERTEX, 0);
    for (int i = 0; i < NumVertexes; i++) {
        Put16(e.vertexes, Vertexes[i].x);
        Put16(e.vertexes, Vertexes[i].y);
    }
    return e;
}

/* Frees what a build made and takes the split Vertices off the level. */
inline void ForgetBuild(Node *root, int16_t vertices_before)
{
    FreeNodeTree(root);
    FreeSegList(Segs);
    FreeSSectorList(SSectors);
    Segs = LastSeg = nullptr;
    SSectors = LastSSector = nullptr;
    NumSegs = NumSSectors = 0;
    ObjectsNeeded(KIND_VERTEX, 0);
    if (NumVertexes > vertices_before) {
        NumVertexes = vertices_before;
        Vertexes = (Vertex *)ResizeFarMemory(Vertexes,
                                             NumVertexes * sizeof(Vertex));
    }
    ForgetSelection(&errld);
}

/* One build as the saver runs it; the root, or NULL when it failed. */
inline Node *RunBuild()
{
    Segs = LastSeg = nullptr;
    SSectors = LastSSector = nullptr;
    NumSegs = NumSSectors = 0;
    ForgetSelection(&errld);
    Seg *first = CreateFirstSegList();
    ShowProgress(KIND_VERTEX);
    ShowProgress(KIND_SIDEDEF);
    ObjectsNeeded(KIND_VERTEX, 0);
    return first ? CreateNodes(first) : nullptr;
}

/*
 * The structural faults of a finished build, one a line; empty when there
 * are none.  vertices_before is the Vertex count before the build: Vertices
 * from there on are split Vertices.
 *
 * Boxes: the game skips a subtree whose box is out of view, so every
 * Vertex of every Seg below a child lies in that child's box.
 */
inline std::string Validate(Node *root, int16_t vertices_before)
{
    std::ostringstream f;
    ObjectsNeeded(KIND_LINEDEF, KIND_SIDEDEF, KIND_VERTEX, 0);
    std::vector<Seg *> segs;
    for (Seg *s = Segs; s; s = s->next)
        segs.push_back(s);
    std::vector<SSector *> ssectors;
    for (SSector *ss = SSectors; ss; ss = ss->next)
        ssectors.push_back(ss);
    if ((int)segs.size() != NumSegs)
        f << "Segs chain has " << segs.size() << " Segs, NumSegs " << NumSegs
          << "\n";
    if ((int)ssectors.size() != NumSSectors)
        f << "SSectors chain has " << ssectors.size() << ", NumSSectors "
          << NumSSectors << "\n";
    if (LastSeg != (segs.empty() ? nullptr : segs.back()))
        f << "LastSeg is not the chain's last Seg\n";
    if (LastSSector != (ssectors.empty() ? nullptr : ssectors.back()))
        f << "LastSSector is not the chain's last SSector\n";
    int expect = 0;
    for (size_t i = 0; i < ssectors.size(); i++) {
        if (ssectors[i]->first_seg != expect || ssectors[i]->num_segs < 1)
            f << "SSector " << i << " covers " << ssectors[i]->first_seg
              << "+" << ssectors[i]->num_segs << ", expected from " << expect
              << "\n";
        expect = ssectors[i]->first_seg + ssectors[i]->num_segs;
    }
    if (expect != (int)segs.size())
        f << "SSectors cover " << expect << " of " << segs.size() << " Segs\n";

    /* Each Seg against its LineDef. */
    for (size_t i = 0; i < segs.size(); i++) {
        const Seg *s = segs[i];
        if (s->linedef < 0 || s->linedef >= NumLineDefs || s->start_vertex < 0
            || s->start_vertex >= NumVertexes || s->end_vertex < 0
            || s->end_vertex >= NumVertexes || (s->flip != 0 && s->flip != 1)) {
            f << "Seg " << i << " has bad numbers\n";
            continue;
        }
        const LineDef &ld = LineDefs[s->linedef];
        int16_t from = s->flip ? ld.end_vertex : ld.start_vertex;
        int16_t to = s->flip ? ld.start_vertex : ld.end_vertex;
        if ((s->flip ? ld.second_sidedef : ld.first_sidedef) < 0)
            f << "Seg " << i << " is on a side LineDef " << s->linedef
              << " lacks\n";
        Vertex a = Vertexes[from], b = Vertexes[to];
        if (s->angle != ComputeAngle((int16_t)(b.x - a.x), (int16_t)(b.y - a.y)))
            f << "Seg " << i << " angle " << s->angle << "\n";
        if (s->start_vertex == from && s->dist != 0)
            f << "Seg " << i << " starts its side with dist " << s->dist
              << "\n";
        if (s->start_vertex != from) {
            Vertex p = Vertexes[s->start_vertex];
            if (s->start_vertex < vertices_before)
                f << "Seg " << i << " starts at an old Vertex inside its "
                  << "LineDef\n";
            /* Each piece's dist is measured to its crossing point, which
               its Vertex lies up to 7 units below and left of, from the
               start of the Seg it was cut from: the error grows by up to
               10 units with every cut before it along its side. */
            int cuts = 0;
            for (Seg *o = Segs; o; o = o->next)
                if (o->linedef == s->linedef && o->flip == s->flip
                    && o->dist < s->dist)
                    cuts++;
            double exact = std::hypot(p.x - a.x, p.y - a.y);
            if (std::abs(s->dist - exact) > 10.0 * cuts + 1)
                f << "Seg " << i << " dist " << s->dist << " for "
                  << exact << "\n";
        }
        if (s->end_vertex != to && s->end_vertex < vertices_before)
            f << "Seg " << i << " ends at an old Vertex inside its LineDef\n";
    }

    /* The tree: post-order numbers, every SSector and Node used once. */
    std::vector<int> ss_uses(ssectors.size());
    int numbered = 0;
    std::function<void(Node *, std::vector<const NodeBox *> &)> walk;
    walk = [&](Node *n, std::vector<const NodeBox *> &boxes) {
        for (int side = 0; side < 2; side++) {
            Node *child = side ? n->left_node : n->right_node;
            uint16_t word = (uint16_t)(side ? n->left_child : n->right_child);
            boxes.push_back(side ? &n->left_box : &n->right_box);
            if (child) {
                if (word != 0)
                    f << "Node child word " << word << " beside a child Node\n";
                walk(child, boxes);
            } else if (!(word & SSECTOR_BIT)
                       || (word & 0x7FFF) >= ssectors.size()) {
                f << "Node child word " << word << " is no SSector\n";
            } else {
                int k = word & 0x7FFF;
                ss_uses[k]++;
                for (int i = 0; i < ssectors[k]->num_segs; i++) {
                    int si = ssectors[k]->first_seg + i;
                    if (si >= (int)segs.size())
                        break;
                    const Seg *s = segs[si];
                    for (int16_t vn : {s->start_vertex, s->end_vertex}) {
                        Vertex v = Vertexes[vn];
                        for (size_t up = 0; up < boxes.size(); up++) {
                            const NodeBox *b = boxes[boxes.size() - 1 - up];
                            if (v.x < b->min_x || v.x > b->max_x
                                || v.y < b->min_y || v.y > b->max_y)
                                f << "Seg " << si << " Vertex " << vn << " ("
                                  << v.x << ", " << v.y << ") outside the box "
                                  << up << " Nodes above its SSector\n";
                        }
                    }
                }
            }
            boxes.pop_back();
        }
        n->number = (int16_t)numbered++;
    };
    if (root) {
        std::vector<const NodeBox *> boxes;
        walk(root, boxes);
    } else if (ss_uses.size() == 1) {
        ss_uses[0] = 1;         /* a level of one SSector has no Node */
    }
    for (size_t k = 0; k < ss_uses.size(); k++)
        if (ss_uses[k] != 1)
            f << "SSector " << k << " used " << ss_uses[k] << " times\n";
    /* Post-order: children numbered before their parent. */
    std::function<void(Node *)> order = [&](Node *n) {
        for (Node *c : {n->right_node, n->left_node})
            if (c) {
                if (c->number >= n->number)
                    f << "Node " << c->number << " below Node " << n->number
                      << "\n";
                order(c);
            }
    };
    if (root) {
        order(root);
        if (root->number != numbered - 1)
            f << "root numbered " << root->number << " of " << numbered << "\n";
    }
    return f.str();
}

#endif
