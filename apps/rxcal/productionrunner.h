#pragma once

#include "cli.h"

namespace rx::production {
struct Recipe;
}

namespace rxcal {

// Overrides of a recipe's instrument addresses from the command line (a
// simulated bench's pseudo-terminals, a spare controller).
struct RunOverrides {
    QString controller;
    QString chamber;
};

// One run of `recipe` on this process's adapter; the exit status.
int runOneRecipe(Session &s, rx::production::Recipe recipe, const RunOverrides &overrides);

// Several recipes, each in a child process of its own (one bench each), one
// after another or all at once; a summary line each; the worst exit status.
int runRecipesAsChildren(const QStringList &recipes, bool atOnce, const QStringList &childOptions);

} // namespace rxcal
