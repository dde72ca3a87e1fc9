// Shapes made in code for the generated data set: points and facets, each
// facet wound clockwise as seen from outside, written as the shape file reads.
#pragma once
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "engine/core/qtypes.h"

struct Point3 {
    double x, y, z;
};

// A shape's points and facets as the shape file writes them.
struct Solid {
    std::vector<Point3> points;
    std::vector<std::vector<u32>> facets;
    std::vector<std::string> textures;  // per facet; empty: the shape's texture

    u32 Add(double x, double y, double z) {
        points.push_back({std::round(x), std::round(y), std::round(z)});
        return (u32)points.size() - 1;
    }
    // The facet wound clockwise as seen from outside, where `out` points:
    // (p2 - p1) x (p0 - p1), the normal facet lighting takes, along it.
    void Facet(std::vector<u32> f, Point3 out, const std::string &texture = "") {
        const Point3 &a = points[f[0]], &b = points[f[1]], &c = points[f[2]];
        const Point3 u{c.x - b.x, c.y - b.y, c.z - b.z}, w{a.x - b.x, a.y - b.y, a.z - b.z};
        const Point3 n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
        if (n.x * out.x + n.y * out.y + n.z * out.z < 0) std::reverse(f.begin() + 1, f.end());
        facets.push_back(f);
        textures.push_back(texture);
    }
    std::string Text(const std::string &name, const std::string &texture) const {
        std::string t = name + "\n" + std::to_string(points.size()) + "\n";
        for (const Point3 &p : points)
            t += std::to_string((i32)p.x) + "," + std::to_string((i32)p.y) + "," +
                 std::to_string((i32)p.z) + "\n";
        t += std::to_string(facets.size()) + "\n";
        for (size_t n = 0; n < facets.size(); ++n) {
            const std::vector<u32> &f = facets[n];
            const std::string &own = textures[n].empty() ? texture : textures[n];
            t += std::to_string(f.size()) + "\n" + own + "\nNULL\n";
            for (size_t k = 0; k < f.size(); ++k) {
                if (k) t += ',';
                t += std::to_string(f[k]);
            }
            t += "\n";
        }
        return t;
    }
};
