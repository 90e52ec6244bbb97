#pragma once
// The curve drawing programs make of a SPLINE given by fit points, worked out the textbook way
// for tests: the cubic B-spline whose knots are the chord-length parameters of the points
// (0 to 1, the ends four times), its control points solved from the conditions that it passes
// through every point and has the given end derivatives (the tangent direction times the total
// chord length), or, closed, the same first and second derivatives at both ends. Basis by the
// Cox-de Boor recursion, the system by Gaussian elimination.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace jq::testing {

struct BPoint {
    double x;
    double y;
};

class InterpolatingBSpline {
  public:
    // `start` and `end`: the tangent directions (any length), or none for the estimate from
    // the parabola through the three points at that end; `closed` without tangents: the same
    // derivatives at both ends. The points must be distinct neighbours; closed curves repeat
    // their first point at the end.
    InterpolatingBSpline(std::vector<BPoint> points, std::optional<BPoint> start,
                         std::optional<BPoint> end, bool closed = false)
        : fits_(std::move(points)) {
        const std::size_t n = fits_.size();
        std::vector<double> u(n, 0.0);
        for (std::size_t i = 1; i < n; ++i) {
            u[i] = u[i - 1] + Distance(fits_[i - 1], fits_[i]);
        }
        const double total = u.back();
        for (double& value : u) {
            value /= total;
        }
        u.back() = 1.0;
        knots_ = {0, 0, 0, 0};
        for (std::size_t i = 1; i + 1 < n; ++i) {
            knots_.push_back(u[i]);
        }
        knots_.insert(knots_.end(), {1, 1, 1, 1});
        const std::size_t count = n + 2;  // control points
        std::vector<std::vector<double>> rows;
        std::vector<BPoint> right;
        for (std::size_t k = 0; k < n; ++k) {
            rows.push_back(BasisRow(u[k], 0));
            right.push_back(fits_[k]);
        }
        if (closed && !start && !end) {
            for (int order : {1, 2}) {
                std::vector<double> row = BasisRow(0.0, order);
                const std::vector<double> atEnd = BasisRow(1.0, order);
                for (std::size_t j = 0; j < count; ++j) {
                    row[j] -= atEnd[j];
                }
                rows.push_back(row);
                right.push_back({0, 0});
            }
        } else {
            const BPoint s = Scaled(start ? *start : ParabolaEnd(u, true), total);
            const BPoint e = Scaled(end ? *end : ParabolaEnd(u, false), total);
            rows.push_back(BasisRow(0.0, 1));
            right.push_back(s);
            rows.push_back(BasisRow(1.0, 1));
            right.push_back(e);
        }
        control_ = Solve(rows, right);
    }

    // The point at parameter t, 0 to 1.
    BPoint operator()(double t) const {
        const std::vector<double> row = BasisRow(t, 0);
        BPoint p{0, 0};
        for (std::size_t j = 0; j < control_.size(); ++j) {
            p.x += row[j] * control_[j].x;
            p.y += row[j] * control_[j].y;
        }
        return p;
    }

  private:
    static double Distance(BPoint a, BPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

    static BPoint Scaled(BPoint direction, double length) {
        const double d = std::hypot(direction.x, direction.y);
        return {direction.x / d * length, direction.y / d * length};
    }

    // The derivative at the first (or last) point of the parabola through the three points at
    // that end, over their parameters.
    BPoint ParabolaEnd(const std::vector<double>& u, bool atStart) const {
        const std::size_t n = fits_.size();
        if (n < 3) {
            return {fits_[1].x - fits_[0].x, fits_[1].y - fits_[0].y};
        }
        const std::size_t a = atStart ? 0 : n - 3;
        const double t0 = u[a], t1 = u[a + 1], t2 = u[a + 2];
        const double t = atStart ? t0 : t2;
        // Derivative of the Lagrange parabola at t.
        const auto weight = [&](double ti, double tj, double tk) {
            return ((t - tj) + (t - tk)) / ((ti - tj) * (ti - tk));
        };
        const double w0 = weight(t0, t1, t2);
        const double w1 = weight(t1, t0, t2);
        const double w2 = weight(t2, t0, t1);
        return {w0 * fits_[a].x + w1 * fits_[a + 1].x + w2 * fits_[a + 2].x,
                w0 * fits_[a].y + w1 * fits_[a + 1].y + w2 * fits_[a + 2].y};
    }

    // N(i, p) at t, or its derivative of `order`; the last knot span is closed at 1.
    double Basis(std::size_t i, int p, double t, int order) const {
        const std::vector<double>& k = knots_;
        if (order > 0) {
            if (p == 0) {
                return 0.0;
            }
            double value = 0.0;
            if (k[i + p] > k[i]) {
                value += p / (k[i + p] - k[i]) * Basis(i, p - 1, t, order - 1);
            }
            if (k[i + p + 1] > k[i + 1]) {
                value -= p / (k[i + p + 1] - k[i + 1]) * Basis(i + 1, p - 1, t, order - 1);
            }
            return value;
        }
        if (p == 0) {
            if (k[i] <= t && t < k[i + 1]) {
                return 1.0;
            }
            return t == k.back() && k[i] < k[i + 1] && k[i + 1] == k.back() ? 1.0 : 0.0;
        }
        double value = 0.0;
        if (k[i + p] > k[i]) {
            value += (t - k[i]) / (k[i + p] - k[i]) * Basis(i, p - 1, t, 0);
        }
        if (k[i + p + 1] > k[i + 1]) {
            value += (k[i + p + 1] - t) / (k[i + p + 1] - k[i + 1]) * Basis(i + 1, p - 1, t, 0);
        }
        return value;
    }

    std::vector<double> BasisRow(double t, int order) const {
        std::vector<double> row(knots_.size() - 4);
        for (std::size_t j = 0; j < row.size(); ++j) {
            row[j] = Basis(j, 3, t, order);
        }
        return row;
    }

    static std::vector<BPoint> Solve(std::vector<std::vector<double>> a, std::vector<BPoint> b) {
        const std::size_t n = a.size();
        for (std::size_t c = 0; c < n; ++c) {
            std::size_t pivot = c;
            for (std::size_t r = c + 1; r < n; ++r) {
                if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) {
                    pivot = r;
                }
            }
            std::swap(a[c], a[pivot]);
            std::swap(b[c], b[pivot]);
            for (std::size_t r = c + 1; r < n; ++r) {
                const double f = a[r][c] / a[c][c];
                for (std::size_t j = c; j < n; ++j) {
                    a[r][j] -= f * a[c][j];
                }
                b[r].x -= f * b[c].x;
                b[r].y -= f * b[c].y;
            }
        }
        std::vector<BPoint> x(n);
        for (std::size_t r = n; r-- > 0;) {
            BPoint s = b[r];
            for (std::size_t j = r + 1; j < n; ++j) {
                s.x -= a[r][j] * x[j].x;
                s.y -= a[r][j] * x[j].y;
            }
            x[r] = {s.x / a[r][r], s.y / a[r][r]};
        }
        return x;
    }

    std::vector<BPoint> fits_;
    std::vector<double> knots_;
    std::vector<BPoint> control_;
};

}  // namespace jq::testing
