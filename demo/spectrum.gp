# Draws the complex spectrum of the demo tone before and after wavrot into a
# PNG: one panel each from -fs/2 to +fs/2 in dB, then a close-up of both
# around the tone. Called by scripts/demo.sh as
#
#   gnuplot -e "before='B.txt'; after='A.txt'; out='P.png'; rate='2.5'; \
#               fs=48000; shift=960; f_in=1000; f_out=1960" demo/spectrum.gp
#
# B.txt and A.txt are "measure_tone --spectrum" output; shift is the expected
# rate*fs/125; f_in and f_out are the measured tone frequencies, marked with
# lines so that the move stands out.

set terminal pngcairo size 1200,1100 font ",11"
set output out

set multiplot layout 3,1 title sprintf("wavrot, rate %s at fs = %g Hz: expected shift rate*fs/125 = %g Hz; measured tone %.1f Hz -> %.1f Hz", \
                                       rate, fs, shift, f_in, f_out)
set yrange [-220 : 20]
set ytics 40
set mxtics 4
set grid xtics ytics
set ylabel "level (dB, 0 = full scale)"
set key top left opaque box

# A dashed line at the input frequency in every panel, a dotted one at the
# output frequency below the first.
set arrow 1 from f_in, graph 0 to f_in, graph 1 nohead dashtype 2 linecolor rgb "#555555"
set xrange [-fs / 2 : fs / 2]
set xtics fs / 8
set title "before: tone.wav"
plot before using 1:2 with lines linecolor rgb "#1f5fbf" title "input"

set arrow 2 from f_out, graph 0 to f_out, graph 1 nohead dashtype 3 linecolor rgb "#802010"
set title "after: tone\\_rot.wav"
plot after using 1:2 with lines linecolor rgb "#c03020" title "output"

# Close-up: both tones with room on either side. Each label goes on the side
# of its line that faces the middle of the panel, away from the edges.
half = abs(f_out - f_in) > fs / 100 ? abs(f_out - f_in) : fs / 100
low = (f_in < f_out ? f_in : f_out) - half
high = (f_in < f_out ? f_out : f_in) + half
low = low > -fs / 2 ? low : -fs / 2
high = high < fs / 2 ? high : fs / 2
middle = (low + high) / 2
set xrange [low : high]
set xtics auto
side_in = f_in < middle ? "left" : "right"
side_out = f_out < middle ? "left" : "right"
set label 1 sprintf("%.1f Hz", f_in) at f_in, graph 0.93 offset (f_in < middle ? 1 : -1), 0 @side_in
set label 2 sprintf("%.1f Hz", f_out) at f_out, graph 0.93 offset (f_out < middle ? 1 : -1), 0 @side_out
set title "close-up of the tone, before and after"
set key bottom center horizontal
set xlabel "frequency (Hz)"
plot before using 1:2 with lines linecolor rgb "#1f5fbf" title "input", \
     after using 1:2 with lines linecolor rgb "#c03020" title "output"

unset multiplot
