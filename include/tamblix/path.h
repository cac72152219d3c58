/// \file
/// \brief Grid path-finding: the cheapest or the most direct way across a map
/// of cells.
#pragma once
#include <cstdint>

#include "tamblix/array.h"

/// \addtogroup pathfinding
/// @{

/// Finds a path across a grid from a start cell to a goal cell.
///
/// The map holds one value per cell, first index x, second index y (make it
/// with `arr_dim(map, width, height)`). A map of three or four dimensions is
/// searched over its first two: the cells whose further indices are all 0.
///
/// A cell value v <= 0 is a wall; any other cell costs v / m + 1 to enter,
/// where m is the largest value of the map (so between 1 and 2): give rough
/// ground higher values than a road. The start cell itself may be a wall.
/// Moves go to the four neighbours, never diagonally. The weight blends the
/// cost travelled and the Manhattan distance still to go: 0 finds a path of
/// least cost, 1 searches greedily towards the goal (faster, but the path may
/// be longer), values between order by (1 - weight) x cost + weight x
/// distance.
///
/// \param map       the cell values, width x height
/// \param[out] path becomes n x 2: element (i, 0) is the x and (i, 1) the y of
///                  the i-th cell, from the start (i = 0) to the goal
///                  (i = n - 1)
/// \param weight    0..1 (clamped; NaN counts as 0)
/// \param start_x   start cell, 0..width - 1
/// \param start_y   start cell, 0..height - 1
/// \param goal_x    goal cell, 0..width - 1
/// \param goal_y    goal cell, 0..height - 1
/// \return The number of cells of the path, n (start and goal included), or
///         0:
///  - the start or the goal outside the map, start equal to goal, a map
///    without any positive cell, an empty or one-dimensional map (its first
///    or second dimension is 0, so no cell is inside it; a log line says so):
///    this real-number variant empties `path`; the error code is not changed;
///  - no path (the goal walled or cut off): `path` is emptied;
///  - a map too large for the search's memory: error 7
///    (TMX_ERR_OUT_OF_MEMORY) is raised and logged, and `path` is treated as
///    in the first case.
/// \par Errors
/// The error code is not cleared; only a map too large sets it (7). The
/// program goes on in every case.
/// \par Example
/// \code
/// BasicArray<double> map, path;
/// arr_dim(map, 20, 15);                     // 20 x 15 cells, all 0: walls
/// // ... set the open cells to 1, rough ground to 3 ...
/// int n = rt_find_path(map, path, 0, 0, 0, 19, 14);
/// for (int i = 1; i < n; ++i) step_to(path(i, 0), path(i, 1));
/// \endcode
int rt_find_path(BasicArray<double>& map, BasicArray<double>& path, double weight, int start_x, int start_y, int goal_x,
                 int goal_y);

/// Finds a path across a grid of whole numbers.
///
/// Works as the real-number variant
/// rt_find_path(BasicArray<double>&, BasicArray<double>&, double, int, int, int, int).
///
/// \param map       the cell values, width x height
/// \param[out] path becomes n x 2 as in the real-number variant
/// \param weight    0..1 (clamped; NaN counts as 0)
/// \param start_x   start cell, 0..width - 1
/// \param start_y   start cell, 0..height - 1
/// \param goal_x    goal cell, 0..width - 1
/// \param goal_y    goal cell, 0..height - 1
/// \return The number of cells of the path, or 0 as in the real-number
///         variant, with one difference: when the search cannot begin (the
///         start or the goal outside the map, start equal to goal, no
///         positive cell, an empty or one-dimensional map, a map too large),
///         this variant leaves `path` as it was. No path empties it.
int rt_find_path(BasicArray<int32_t>& map, BasicArray<int32_t>& path, double weight, int start_x, int start_y,
                 int goal_x, int goal_y);

/// @}
