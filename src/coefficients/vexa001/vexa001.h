/*
 * vexa001 — the compensation-coefficient calculation library.
 *
 * One export, CalibrateP, with a plain C calling contract so that it can be
 * loaded by file name at run time. It fits the chip's compensation curve
 *
 *     dT        = T − Tref
 *     offset(T) = offset + CT1·dT + CT2·dT²
 *     gain(T)   = gain · (1 + STC1·dT + STC2·dT²)
 *     u         = gain(T) · (X − offset(T))
 *     y         = OS + u + KS·u² + K3·u³
 *
 * to the normalised points (X, Y), OS being given.
 *
 * Arguments (every one passed by pointer):
 *   1  Y      12 doubles, normalised target outputs, point i = k + N·t
 *   2  TP     12 doubles, temperatures in °C; row t's temperature is TP[t]
 *   3  X      12 doubles, normalised pressure readings, same indexing as Y
 *   4  Tref   reference temperature in °C (25.0)
 *   5  OS     output offset, fixed during the fit
 *   6  NP     number of points, must be T·N
 *   7  MODE   3·(T − 1) + (N − 1), 1–9: T = 1–3 temperature rows,
 *             N = 2–4 pressure points per row
 *   8–16      results 1–9, written by the library:
 *             1 largest absolute residual |y − Y| over the NP points
 *             2 offset   3 CT1   4 CT2   5 gain   6 STC1   7 STC2
 *             8 KS       9 K3 ("coefficient 9")
 *
 * Unknowns: offset and gain (N = 2), plus KS (N = 3), plus K3 (N = 4); with
 * T = 2 plus CT1 and STC1, with T = 3 plus CT2 and STC2. Coefficients not
 * fitted are returned as 0. With as many unknowns as points the curve passes
 * through every point; with more points it is the least-squares fit.
 *
 * Return value: VEXA001_OK on success, otherwise one of the failure codes
 * below. On any failure all result pointers that are not null receive NaN,
 * so a caller that forgets the return value still cannot mistake them for a
 * fit. The input arrays are never modified.
 */
#ifndef VEXA001_H
#define VEXA001_H

#include <stdint.h>

#if defined(_WIN32)
#define VEXA001_EXPORT __declspec(dllexport)
#else
#define VEXA001_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Fit succeeded; results 1–9 are valid. */
#define VEXA001_OK 0
/* A null pointer, MODE outside 1–9, or NP different from T·N. */
#define VEXA001_BAD_ARGUMENTS 1
/* NaN or infinity among the inputs used, or the fit ran into one. */
#define VEXA001_NOT_FINITE 2
/* The points do not determine the coefficients: equal readings within a row,
   rows at equal temperatures, or flat targets (no gain). */
#define VEXA001_SINGULAR 3
/* No coefficients found: the iteration did not converge, or (as many
   unknowns as points) no curve of the model passes through the points with
   this OS. Another OS may succeed. */
#define VEXA001_NO_SOLUTION 4
/* Unexpected internal error (for example out of memory). */
#define VEXA001_INTERNAL_ERROR 5

#define VEXA001_ARRAY_SIZE 12

VEXA001_EXPORT int32_t CalibrateP(const double *Y, const double *TP, const double *X, const double *Tref,
                                  const double *OS, const int32_t *NP, const int32_t *MODE, double *result1,
                                  double *result2, double *result3, double *result4, double *result5, double *result6,
                                  double *result7, double *result8, double *result9);

typedef int32_t (*CalibratePFunction)(const double *, const double *, const double *, const double *, const double *,
                                      const int32_t *, const int32_t *, double *, double *, double *, double *,
                                      double *, double *, double *, double *, double *);

#ifdef __cplusplus
}
#endif

#endif /* VEXA001_H */
