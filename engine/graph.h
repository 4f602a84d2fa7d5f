#pragma once
// Free functions of the network graph.
// Connect: appends the link to from's Out links and to to's In links, then points the link at
// both nodes. No check for an existing link: connecting twice gives two list entries.
// Disconnect: finds from's first Out link that reaches to, removes it from both lists and
// destroys it once; 1 when found, 0 (nothing changed) otherwise.
// Random: a + ((r mod 2147483647) / 2147483647) × (b − a) with r = rand(), in [a, b); a known
// srand seed reproduces the sequence. Links draw their initial weight as Random(-1, 1).
#include "engine/link.h"
#include "engine/node.h"

void Connect(Neurone_Sur_Un_Reseau* from, Neurone_Sur_Un_Reseau* to, Lien_Sur_Un_Reseau* link);
void Connect(Neurone_Sur_Un_Reseau& from, Neurone_Sur_Un_Reseau& to, Lien_Sur_Un_Reseau& link);
void Connect(Neurone_Sur_Un_Reseau& from, Neurone_Sur_Un_Reseau& to, Lien_Sur_Un_Reseau* link);
int Disconnect(Neurone_Sur_Un_Reseau* from, Neurone_Sur_Un_Reseau* to);
double Random(double a, double b);
