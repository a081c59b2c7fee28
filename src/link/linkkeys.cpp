/*
 * Fills the fixed request and reply key tables the scrambler uses.
 */
#include "link/linkkeys.h"

namespace rx {

LinkKeys LinkKeys::standard()
{
    LinkKeys k;
    k.request = {3, 7, 1, 5, 8, 2};
    k.reply = {4, 9, 2, 6, 0, 8, 3, 7, 1, 5};
    return k;
}

} // namespace rx
