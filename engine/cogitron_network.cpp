/*
 * Emits the single compiled instance that the header's extern template declaration leaves other
 * units to link against.
 */
#include "engine/cogitron_network.h"

template class Cogitron_Network_Template<Neurones_En_Entree, CGTX_Neurones_Caches,
                                         CGTX_Neurones_Sortie, CGTX_Laisons>;
