# The chart of scripts/bench.sh's table: ns per conversion on the large
# corpus, ours beside the fastest peer of each row, on a log scale.
#   gnuplot -e "data='rows.tsv'; output='chart.svg'" scripts/bench_chart.gp
# (add "terminal='png'" for a PNG preview)
# rows.tsv: one row a line, TAB-separated: label, ours ns, peer ns.
if (!exists("terminal")) terminal = "svg"
if (terminal eq "svg") set terminal svg size 900,540 dynamic enhanced font "sans,12" background rgb "white"
if (terminal ne "svg") set terminal pngcairo size 900,540 enhanced font "sans,10" background rgb "white"
set output output
set datafile separator "\t"
set title "ns per conversion, 1,000,000 distinct texts a type (lower is better)"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.9 border -1
set boxwidth 0.9
set logscale y
set yrange [1:*]
set ylabel "ns per conversion (log scale)"
set grid ytics
set xtics rotate by 40 right noenhanced nomirror
set key top left
set bmargin 13
set lmargin 22
plot data using 2:xtic(1) title "tavsd" linecolor rgb "#2a6fb0", \
     '' using 3 title "fastest peer (named under its row)" linecolor rgb "#c8c8c8"
