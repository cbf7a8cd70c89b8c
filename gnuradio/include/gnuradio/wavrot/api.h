// Symbol visibility of the gnuradio-wavrot library, as GNU Radio's modules
// declare it.
#ifndef INCLUDED_WAVROT_API_H
#define INCLUDED_WAVROT_API_H

#include <gnuradio/attributes.h>

#ifdef gnuradio_wavrot_EXPORTS
#define WAVROT_API __GR_ATTR_EXPORT
#else
#define WAVROT_API __GR_ATTR_IMPORT
#endif

#endif
