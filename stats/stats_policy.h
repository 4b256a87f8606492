// The error policy of every Boost.Math distribution the statistics use: a domain or
// range problem gives a number (NaN or infinity) instead of throwing, as nothing in
// the program throws.
#pragma once

#include <boost/math/policies/policy.hpp>

namespace veltra {

using StatsPolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;

}  // namespace veltra
