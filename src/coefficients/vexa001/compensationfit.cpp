/*
 * Fits the compensation model to the request's points by nonlinear least squares. fitCompensation
 * rejects non-finite input and builds a Model that picks the active unknowns and scales
 * temperatures to tau. It then checks that the straight-line start gives a full-rank Jacobian.
 * Levenberg–Marquardt runs from up to two starts, one built from each row's exact polynomial and
 * the linear one, and the lowest-cost result is kept and its rank rechecked. Temperature terms are
 * finally turned back from tau into degrees by dividing by tauScale or its square.
 */
#include "compensationfit.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vexa001 {
namespace {

// Parameter slots. Temperature terms are fitted against tau = dT / tauScale so
// that every unknown is of order one and the normal equations stay balanced.
enum Slot { Off, C1, C2, Gain, S1, S2, KS, K3, SlotCount };

using Params = std::array<double, SlotCount>;

// Budget of outer iterations in minimise; running out counts as not converged.
constexpr int kMaxIterations = 300;
// Threshold for QR rank decisions on the column-normalised Jacobian and on the Vandermonde
// systems.
constexpr double kRankThreshold = 1e-10;
// With as many unknowns as points, a largest residual above this means no curve of the model
// passes through the points.
constexpr double kExactTolerance = 1e-9;

// Holds a reference to the request, so the request must outlive the model.
struct Model {
    const FitRequest &request;
    std::vector<Slot> active;
    std::array<double, 3> tau{};
    double tauScale = 1.0;

    explicit Model(const FitRequest &r) : request(r)
    {
        // Off and Gain are always fitted, and the rest join by N and T. For example, N = 3 and T =
        // 2 give Off, Gain, KS, C1, S1: five unknowns. This order is the Jacobian's column order.
        active = {Off, Gain};
        if (r.pointsPerRow >= 3)
            active.push_back(KS);
        if (r.pointsPerRow >= 4)
            active.push_back(K3);
        if (r.rows >= 2) {
            active.push_back(C1);
            active.push_back(S1);
        }
        if (r.rows >= 3) {
            active.push_back(C2);
            active.push_back(S2);
        }

        double largest = 0;
        for (int t = 0; t < r.rows; ++t)
            largest = std::max(largest, std::abs(r.rowTemperature[t] - r.referenceTemperature));
        // tauScale is the largest |Ti − Tref|, so every tau lies in [−1, 1]. If every row sits at
        // Tref it stays 1 to avoid division by zero. Example: rows at −20, 25 and 85 with Tref 25
        // give scale 60 and tau −0.75, 0 and 1.
        tauScale = largest > 0 ? largest : 1.0;
        for (int t = 0; t < r.rows; ++t)
            tau[t] = (r.rowTemperature[t] - r.referenceTemperature) / tauScale;
    }

    int unknowns() const { return static_cast<int>(active.size()); }
    int pointCount() const { return static_cast<int>(request.points.size()); }

    // Residuals (model − target) and, when wanted, the Jacobian over the active slots.
    void evaluate(const Params &p, Eigen::VectorXd &r, Eigen::MatrixXd *jacobian) const
    {
        const int n = pointCount();
        r.resize(n);
        if (jacobian)
            jacobian->resize(n, unknowns());
        for (int i = 0; i < n; ++i) {
            const FitPoint &pt = request.points[i];
            const double t = tau[pt.row];
            const double t2 = t * t;
            // Inactive slots stay 0 in p, so their terms vanish and one formula serves every mode.
            const double a = 1.0 + p[S1] * t + p[S2] * t2;
            const double gainT = p[Gain] * a;
            const double offsetT = p[Off] + p[C1] * t + p[C2] * t2;
            const double v = pt.x - offsetT;
            const double u = gainT * v;
            const double y = request.outputOffset + u + p[KS] * u * u + p[K3] * u * u * u;
            r[i] = y - pt.y;
            if (!jacobian)
                continue;
            // Chain rule: each slot's derivative is dy/du times du/dslot, except KS and K3, which
            // enter y directly.
            const double dydu = 1.0 + 2.0 * p[KS] * u + 3.0 * p[K3] * u * u;
            for (int c = 0; c < unknowns(); ++c) {
                double d = 0;
                switch (active[c]) {
                // Since u = gainT·(x − offsetT), du/dOff = −gainT; C1 and C2 carry an extra t and
                // t².
                case Off: d = -dydu * gainT; break;
                case C1: d = -dydu * gainT * t; break;
                case C2: d = -dydu * gainT * t2; break;
                case Gain: d = dydu * a * v; break;
                case S1: d = dydu * p[Gain] * t * v; break;
                case S2: d = dydu * p[Gain] * t2 * v; break;
                case KS: d = u * u; break;
                case K3: d = u * u * u; break;
                default: break;
                }
                (*jacobian)(i, c) = d;
            }
        }
    }

    // Each column is scaled to unit norm so the rank test does not depend on the units of the
    // unknowns. A zero or non-finite column fails at once.
    bool fullRank(const Params &p) const
    {
        Eigen::VectorXd r;
        Eigen::MatrixXd j;
        evaluate(p, r, &j);
        if (!j.allFinite())
            return false;
        for (int c = 0; c < j.cols(); ++c) {
            const double norm = j.col(c).norm();
            if (norm == 0)
                return false;
            j.col(c) /= norm;
        }
        Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(j);
        qr.setThreshold(kRankThreshold);
        return qr.rank() == j.cols();
    }
};

bool allFinite(const Params &p)
{
    return std::all_of(p.begin(), p.end(), [](double v) { return std::isfinite(v); });
}

// Straight line through all points: the starting point of the iteration.
bool linearStart(const FitRequest &request, Params &p)
{
    const auto &pts = request.points;
    double mx = 0, my = 0;
    for (const auto &pt : pts) {
        mx += pt.x;
        my += pt.y;
    }
    mx /= pts.size();
    my /= pts.size();
    double sxx = 0, sxy = 0;
    for (const auto &pt : pts) {
        sxx += (pt.x - mx) * (pt.x - mx);
        sxy += (pt.x - mx) * (pt.y - my);
    }
    // The negated comparisons also reject NaN. Equal readings everywhere give sxx = 0, and flat
    // targets give a zero slope.
    if (!(sxx > 0))
        return false;
    const double slope = sxy / sxx;
    if (!(slope != 0) || !std::isfinite(slope))
        return false;
    // y − OS = slope · (x − offset)
    p.fill(0);
    p[Gain] = slope;
    // Puts the line through the mean point. Example: mean (2, 5), OS 1 and slope 2 give offset 2 −
    // 4/2 = 0.
    p[Off] = mx - (my - request.outputOffset) / slope;
    return allFinite(p);
}

// Polynomial b[0] + b[1]·x + … of the given degree at x, with its Taylor
// coefficients there: d1 = q′, d2 = q″/2, d3 = q‴/6.
struct PolyValue {
    double value = 0, d1 = 0, d2 = 0, d3 = 0;
};
// Horner's scheme run four levels deep. Each higher Taylor term is updated first, so it uses the
// previous pass's lower term. Example: b = {1, 0, 1} at x = 2 gives value 5, d1 4, d2 1, d3 0.
PolyValue evaluatePolynomial(const std::array<double, 4> &b, int degree, double x)
{
    PolyValue v;
    for (int k = degree; k >= 0; --k) {
        v.d3 = v.d3 * x + v.d2;
        v.d2 = v.d2 * x + v.d1;
        v.d1 = v.d1 * x + v.value;
        v.value = v.value * x + b[k];
    }
    return v;
}

// The row's N points fixed exactly by a polynomial of degree N − 1.
bool rowPolynomial(const FitRequest &request, int row, std::array<double, 4> &b)
{
    // Builds the N×N Vandermonde system from the row's points in their stored order; fewer than N
    // points in the row fails.
    const int n = request.pointsPerRow;
    Eigen::MatrixXd v(n, n);
    Eigen::VectorXd y(n);
    int filled = 0;
    for (const auto &pt : request.points) {
        if (pt.row != row)
            continue;
        double power = 1;
        for (int k = 0; k < n; ++k, power *= pt.x)
            v(filled, k) = power;
        y[filled++] = pt.y;
    }
    if (filled != n)
        return false;
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(v);
    qr.setThreshold(kRankThreshold);
    // Two equal readings in one row make the system rank-deficient, so that row gets no
    // polynomial.
    if (qr.rank() < n)
        return false;
    const Eigen::VectorXd c = qr.solve(y);
    b.fill(0);
    for (int k = 0; k < n; ++k)
        b[k] = c[k];
    return c.allFinite();
}

// Real roots of the polynomial b (degree ≤ 3), polished by Newton steps.
std::vector<double> realRoots(const std::array<double, 4> &b, int degree)
{
    // Leading coefficients below 1e-14 of the largest are dropped, so a near-zero top term cannot
    // blow up the companion matrix. A constant leaves no roots.
    double scale = 0;
    for (int k = 0; k <= degree; ++k)
        scale = std::max(scale, std::abs(b[k]));
    while (degree > 0 && std::abs(b[degree]) <= 1e-14 * scale)
        --degree;
    std::vector<double> roots;
    if (degree == 0)
        return roots;
    // Companion matrix whose eigenvalues are the roots: the first row holds −b[k]/b[degree] in
    // descending powers, and the subdiagonal holds ones.
    Eigen::MatrixXd companion = Eigen::MatrixXd::Zero(degree, degree);
    for (int k = 0; k < degree; ++k)
        companion(0, k) = -b[degree - 1 - k] / b[degree];
    for (int k = 1; k < degree; ++k)
        companion(k, k - 1) = 1;
    Eigen::EigenSolver<Eigen::MatrixXd> solver(companion, false);
    for (const auto &z : solver.eigenvalues()) {
        // Treats eigenvalues with a relative imaginary part above 1e-7 as complex and skips them.
        // The rest get up to eight Newton steps, stopping on a zero derivative.
        if (std::abs(z.imag()) > 1e-7 * (1 + std::abs(z.real())))
            continue;
        double x = z.real();
        for (int i = 0; i < 8; ++i) {
            const PolyValue q = evaluatePolynomial(b, degree, x);
            if (q.d1 == 0)
                break;
            x -= q.value / q.d1;
        }
        if (std::isfinite(x))
            roots.push_back(x);
    }
    return roots;
}

// Offset, gain and curvature of one row read off its polynomial q: at the
// offset O the output is OS (u = 0), and the Taylor coefficients of q at O
// are gain, KS·gain² and K3·gain³.
struct RowEstimate {
    double offset = 0, gain = 0, ks = 0, k3 = 0;
};
// In w = x − O the model reads OS + g·w + KS·g²·w² + K3·g³·w³. So at a root of q − OS, d1 is the
// gain, and d2/d1² and d3/d1³ give KS and K3.
bool estimateRow(const FitRequest &request, int row, RowEstimate &e)
{
    std::array<double, 4> b{};
    if (!rowPolynomial(request, row, b))
        return false;
    const int degree = request.pointsPerRow - 1;
    double centre = 0, firstX = 0, lastX = 0, firstY = 0, lastY = 0;
    bool first = true;
    for (const auto &pt : request.points) {
        if (pt.row != row)
            continue;
        centre += pt.x / request.pointsPerRow;
        if (first) {
            firstX = pt.x;
            firstY = pt.y;
            first = false;
        }
        lastX = pt.x;
        lastY = pt.y;
    }
    // The gain keeps the sign of the row's overall trend.
    const double trend = (lastY - firstY) * (lastX - firstX);
    std::array<double, 4> shifted = b;
    shifted[0] -= request.outputOffset;

    bool found = false;
    for (double root : realRoots(shifted, degree)) {
        const PolyValue q = evaluatePolynomial(b, degree, root);
        if (q.d1 == 0 || (trend != 0 && (q.d1 > 0) != (trend > 0)))
            continue;
        // Among the valid roots, the one nearest the row's mean reading wins. Example: roots 0.1
        // and 3 with centre 0.5 give offset 0.1.
        if (found && std::abs(root - centre) >= std::abs(e.offset - centre))
            continue;
        e.offset = root;
        e.gain = q.d1;
        e.ks = q.d2 / (q.d1 * q.d1);
        e.k3 = q.d3 / (q.d1 * q.d1 * q.d1);
        found = true;
    }
    return found;
}

// Coefficients from each row's own curve, the rows then joined over
// temperature: exact whenever the points lie on the model, a close start
// otherwise.
bool taylorStart(const Model &model, Params &p)
{
    const FitRequest &request = model.request;
    const int rows = request.rows;
    std::array<RowEstimate, 3> rowEstimates;
    for (int t = 0; t < rows; ++t)
        if (!estimateRow(request, t, rowEstimates[t]))
            return false;

    // Offset and gain are interpolated across rows as polynomials in tau of degree rows − 1. KS
    // and K3 are averaged, since the model has one of each. Example: gains 2 and 4 at tau −1 and 1
    // give g = {3, 1}.
    Eigen::MatrixXd v(rows, rows);
    Eigen::VectorXd offsets(rows), gains(rows);
    double ks = 0, k3 = 0;
    for (int t = 0; t < rows; ++t) {
        for (int k = 0; k < rows; ++k)
            v(t, k) = std::pow(model.tau[t], k);
        offsets[t] = rowEstimates[t].offset;
        gains[t] = rowEstimates[t].gain;
        ks += rowEstimates[t].ks / rows;
        k3 += rowEstimates[t].k3 / rows;
    }
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(v);
    qr.setThreshold(kRankThreshold);
    // Rows at equal temperatures make this system rank-deficient.
    if (qr.rank() < rows)
        return false;
    const Eigen::VectorXd o = qr.solve(offsets);
    const Eigen::VectorXd g = qr.solve(gains);
    // A zero base gain cannot divide the gain's temperature terms.
    if (g[0] == 0)
        return false;

    p.fill(0);
    p[Off] = o[0];
    p[Gain] = g[0];
    if (rows >= 2) {
        p[C1] = o[1];
        // Since gain(T) = gain·(1 + S1·t + …), the relative terms are g[k]/g[0]; the example above
        // gives S1 = 1/3.
        p[S1] = g[1] / g[0];
    }
    if (rows >= 3) {
        p[C2] = o[2];
        p[S2] = g[2] / g[0];
    }
    if (request.pointsPerRow >= 3)
        p[KS] = ks;
    if (request.pointsPerRow >= 4)
        p[K3] = k3;
    return allFinite(p);
}

// Levenberg–Marquardt with Marquardt's column scaling. Returns false when it
// neither converged nor stalled at a minimum within the iteration budget.
bool minimise(const Model &model, Params &p)
{
    const int m = model.unknowns();
    Eigen::VectorXd r, rTrial;
    Eigen::MatrixXd j;
    // Small initial damping, so the first steps are close to Gauss–Newton.
    double lambda = 1e-6;

    model.evaluate(p, r, &j);
    double cost = r.squaredNorm();
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        if (cost < 1e-30)
            return true;
        Eigen::VectorXd scale(m);
        // Column norms set the damping per unknown. The 1e-300 floor keeps a zero column from
        // getting zero damping.
        for (int c = 0; c < m; ++c)
            scale[c] = std::max(j.col(c).norm(), 1e-300);

        bool accepted = false;
        while (!accepted) {
            // Solves the damped step as the stacked least-squares problem [J; √λ·D]·step = [−r; 0]
            // by QR, without forming JᵀJ.
            Eigen::MatrixXd a(j.rows() + m, m);
            a.topRows(j.rows()) = j;
            a.bottomRows(m) = (std::sqrt(lambda) * scale).asDiagonal();
            Eigen::VectorXd b = Eigen::VectorXd::Zero(j.rows() + m);
            b.head(j.rows()) = -r;
            const Eigen::VectorXd step = a.colPivHouseholderQr().solve(b);
            if (!step.allFinite())
                return false;

            Params trial = p;
            double largestStep = 0, largestParam = 0;
            for (int c = 0; c < m; ++c) {
                trial[model.active[c]] += step[c];
                largestStep = std::max(largestStep, std::abs(step[c]));
                largestParam = std::max(largestParam, std::abs(p[model.active[c]]));
            }
            // The step counts as negligible when it is under 1e-15 relative to one plus the
            // largest active parameter.
            const bool tinyStep = largestStep <= 1e-15 * (1.0 + largestParam);
            model.evaluate(trial, rTrial, nullptr);
            const double trialCost = rTrial.squaredNorm();
            if (std::isfinite(trialCost) && trialCost < cost) {
                p = trial;
                // Besides a negligible step, a relative cost decrease below 1e-15 also ends the
                // search.
                const bool settled = tinyStep || (cost - trialCost) <= 1e-15 * cost;
                cost = trialCost;
                // Success shrinks the damping tenfold, floored at 1e-15. A rejected trial grows it
                // tenfold, and beyond 1e20 p is taken as the minimum.
                lambda = std::max(lambda * 0.1, 1e-15);
                accepted = true;
                if (settled)
                    return true;
            } else {
                // No descent even for a tiny step: p is a minimum to working precision.
                if (tinyStep)
                    return true;
                lambda *= 10.0;
                if (lambda > 1e20)
                    return true;
            }
        }
        // The Jacobian is recomputed only after an accepted step, since rejected trials leave p
        // unchanged.
        model.evaluate(p, r, &j);
    }
    return false;
}

} // namespace

FitResult fitCompensation(const FitRequest &request)
{
    FitResult result;
    for (const auto &pt : request.points) {
        if (!std::isfinite(pt.x) || !std::isfinite(pt.y)) {
            result.status = FitStatus::NotFinite;
            return result;
        }
    }
    for (int t = 0; t < request.rows; ++t) {
        if (!std::isfinite(request.rowTemperature[t])) {
            result.status = FitStatus::NotFinite;
            return result;
        }
    }
    if (!std::isfinite(request.referenceTemperature) || !std::isfinite(request.outputOffset)) {
        result.status = FitStatus::NotFinite;
        return result;
    }

    Model model(request);
    Params linear{};
    // The linear start catches equal readings and flat targets. Full rank at that start catches,
    // for example, rows at equal temperatures. Both are reported as Singular.
    if (!linearStart(request, linear) || !model.fullRank(linear)) {
        result.status = FitStatus::Singular;
        return result;
    }

    // Iterate from the rows' own curves and from the straight line; keep the
    // better of those that settle.
    std::vector<Params> starts;
    Params taylor{};
    // If taylorStart fails, only the linear start runs. Taylor goes first, and the strict < below
    // keeps it on a tie.
    if (taylorStart(model, taylor))
        starts.push_back(taylor);
    starts.push_back(linear);

    bool converged = false;
    Params p = linear;
    double bestCost = std::numeric_limits<double>::infinity();
    Eigen::VectorXd r;
    // Each candidate is a copy, so minimise refines it without touching starts.
    for (Params candidate : starts) {
        if (!minimise(model, candidate) || !allFinite(candidate))
            continue;
        model.evaluate(candidate, r, nullptr);
        const double cost = r.squaredNorm();
        if (cost < bestCost) {
            bestCost = cost;
            p = candidate;
            converged = true;
        }
    }
    // Rank is checked again at the chosen point, since full rank at the start does not carry over
    // to the result.
    if (converged && !model.fullRank(p)) {
        result.status = FitStatus::Singular;
        return result;
    }

    model.evaluate(p, r, nullptr);
    result.largestResidual = r.cwiseAbs().maxCoeff();
    // MODE 1 has 2 unknowns and 2 points, so the fit must be exact. MODE 9 has 8 unknowns and 12
    // points, so any least-squares residual is accepted.
    const bool exactlyDetermined = model.unknowns() == model.pointCount();
    if (!converged || (exactlyDetermined && result.largestResidual > kExactTolerance)) {
        result.status = FitStatus::NoSolution;
        return result;
    }

    // With t = dT/s, p·t equals (p/s)·dT and p·t² equals (p/s²)·dT². Example: s = 60 and p[C1] =
    // 0.6 give CT1 = 0.01 per degree.
    const double s = model.tauScale;
    auto &c = result.coefficients;
    c.offset = p[Off];
    c.ct1 = p[C1] / s;
    c.ct2 = p[C2] / (s * s);
    c.gain = p[Gain];
    c.stc1 = p[S1] / s;
    c.stc2 = p[S2] / (s * s);
    c.ks = p[KS];
    c.k3 = p[K3];
    result.status = FitStatus::Ok;
    return result;
}

} // namespace vexa001
