/*
 * reference.h -- a second node builder, written step by step the plain
 * way: linked lists walked for every test, the level's own Vertices grown
 * through InsertObject, no shortcut of any kind.  The real builder must
 * give the same bytes.
 */
#ifndef ZAL_NODES_REFERENCE_H
#define ZAL_NODES_REFERENCE_H

#include "zal.h"

#include <string>

/* What the plain builder made: the entries and the log it would write. */
struct ReferenceBuild {
    std::string segs, ssectors, nodes, vertexes;
    std::string log;            /* the warning lines */
    std::string suspicious;     /* errld, front first, "3 5 " */
    bool split_failed;          /* a list could not be split */
};

/* Builds the level in memory as it is; the level is restored after. */
ReferenceBuild BuildReference(void);

#endif
